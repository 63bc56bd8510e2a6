/*
 * Runs the HTTP client against real servers on loopback and checks how each request ends: its
 * result, status code, error text and body. The fixture starts a local server with a few fixed
 * routes and gives the client the test CA, while a second small server adds redirects and chunked
 * bodies. A request is started by Get and then driven by repeated Poll calls on the test thread,
 * so results are read only after such a loop. The remaining tests cover the current-client pointer
 * and the parsing of route configurations.
 */
#include "engine/http/http.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "tools/services/services.hpp"

namespace {

using eng::Http;
using eng::HttpRequest;
using eng::HttpResult;

// The build supplies this directory, which has to hold server.pem, server.key and ca.pem.
const std::string kCertDir = GLIDER_CERT_DIR;

// Polls like the frame loop does, until every given request is done or a generous bound passes.
void PollUntilDone(Http& http, const std::vector<std::shared_ptr<HttpRequest>>& requests) {
  // Dereferences every pointer, so the list must not hold null. An empty list counts as done.
  auto allDone = [&] {
    for (const auto& r : requests)
      if (!r->IsDone()) return false;
    return true;
  };
  // 3000 rounds of 5 ms allow at least 15 seconds. Running out of rounds is not reported here; the
  // request is then still InProgress and the caller's own check on its result fails.
  for (int i = 0; i < 3000 && !allDone(); ++i) {
    http.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A loopback port with nothing listening: bound, then closed.
int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname then reads back into addr.
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  // The port is stored in network byte order and has to be converted before it goes into a URL.
  return ntohs(addr.sin_port);
}

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services::Config config;
    config.routes.push_back({"/VelaAD/qzrwpdvh.txt", {}, 200, "text/plain", R"({"oppo":true})", 0, {}, {}});
    // Used by the tests that need a request still unfinished when it times out, is dropped or is
    // aborted, or when its client is destroyed.
    config.routes.push_back({"/slow", {}, 200, "text/plain", "late", 10000, {}, {}});
    // This route and the next share a path and differ in the query they ask for: pkg=com.a gets
    // code 1, and pkg=com.b falls to the route without a condition and gets code 0.
    config.routes.push_back({"/api/", {{"pkg", "com.a"}}, 200, "application/json", R"({"code":1})", 0, {}, {}});
    config.routes.push_back({"/api/", {}, 200, "application/json", R"({"code":0})", 0, {}, {}});
    services::ServerOptions options;
    options.certFile = kCertDir + "/server.pem";
    options.keyFile = kCertDir + "/server.key";
    std::string error;
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its server.
    ASSERT_TRUE(server.Start(config, options, &error)) << error;
    // The CA belongs to this client alone; another Http object does not know it, which the unknown
    // CA case relies on.
    http.SetCaFile(kCertDir + "/ca.pem");
  }

  // Members are destroyed in reverse order, so the client and its leftover transfers go before the
  // server does.
  services::Server server;
  Http http;
};

TEST_F(HttpTest, HttpsBodyWithTheTestCa) {
  auto request = http.Get(server.httpsUrl() + "/VelaAD/qzrwpdvh.txt");
  std::vector<std::string> calls;
  request->SetOnComplete([&](HttpRequest& r) { calls.push_back(r.text()); });
  // Nothing has polled yet, so the request must still be in progress and a callback set after Get
  // cannot come too late.
  EXPECT_FALSE(request->IsDone());
  EXPECT_EQ(request->result(), HttpResult::InProgress);
  PollUntilDone(http, {request});

  ASSERT_EQ(request->result(), HttpResult::Success) << request->error();
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->text(), R"({"oppo":true})");
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(calls, std::vector<std::string>{R"({"oppo":true})"});
  // A finished request leaves the pending count even though the test still holds it.
  EXPECT_EQ(http.pendingCount(), 0u);
  http.Poll();
  EXPECT_EQ(calls.size(), 1u);  // the callback runs once
}

TEST_F(HttpTest, QueryChoosesTheRouteAndRequestsAreRecorded) {
  auto buyer = http.Get(server.httpUrl() + "/api/?pkg=com.a");
  auto other = http.Get(server.httpUrl() + "/api/?pkg=com.b");
  PollUntilDone(http, {buyer, other});
  EXPECT_EQ(buyer->text(), R"({"code":1})");
  EXPECT_EQ(other->text(), R"({"code":0})");
  std::vector<std::string> targets;
  for (const auto& r : server.requests()) targets.push_back(r.scheme + " " + r.target);
  // Both requests are in flight together and may reach the server in either order, so the record
  // is sorted before comparing.
  std::sort(targets.begin(), targets.end());
  EXPECT_EQ(targets, (std::vector<std::string>{"http /api/?pkg=com.a", "http /api/?pkg=com.b"}));
}

TEST_F(HttpTest, NotFoundIsAProtocolErrorThatKeepsTheBody) {
  auto request = http.Get(server.httpsUrl() + "/missing");
  bool called = false;
  request->SetOnComplete([&](HttpRequest&) { called = true; });
  PollUntilDone(http, {request});

  // An answer did arrive, so unlike a connection error the status code and body stay readable, the
  // error is the status line, and the callback runs as it does on success.
  EXPECT_EQ(request->result(), HttpResult::ProtocolError);
  EXPECT_EQ(request->responseCode(), 404);
  EXPECT_EQ(request->error(), "HTTP/1.1 404 Not Found");
  EXPECT_NE(request->text().find("<html>"), std::string::npos);
  EXPECT_TRUE(called);
}

TEST_F(HttpTest, OversizedBodyIsADataProcessingError) {
  // One byte over the largest cap, the smallest body that must be refused. The status stays 200
  // because only the body is at fault.
  server.SetRoute({"/big", {}, 200, "text/plain", std::string(Http::kMaxBodyBytes + 1, 'x'), 0, {}, {}});
  auto request = http.Get(server.httpUrl() + "/big");
  PollUntilDone(http, {request});
  EXPECT_EQ(request->result(), HttpResult::DataProcessingError);
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_NE(request->error().find("larger than"), std::string::npos) << request->error();
}

// Each case fails at a different point: no listener, no answer in time, an unverified certificate,
// and a scheme that is not HTTP. All must give the same result with an error text and an empty
// body.
TEST_F(HttpTest, FailuresToGetAnAnswerAreConnectionErrors) {
  Http noCa;  // the system's store only: the test CA is unknown
  struct Case {
    const char* name;
    Http* client;
    std::string url;
    int timeout;
  };
  const Case cases[] = {
      {"refused", &http, "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x", 0},
      {"time-out", &http, server.httpUrl() + "/slow", 1},
      {"unknown CA", &noCa, server.httpsUrl() + "/VelaAD/qzrwpdvh.txt", 0},
      {"not http", &http, "file:///etc/hostname", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = c.client->Get(c.url, c.timeout);
    // Polls the client that made the request, since polling the fixture's client would not move a
    // request of noCa.
    PollUntilDone(*c.client, {request});
    EXPECT_EQ(request->result(), HttpResult::ConnectionError);
    EXPECT_FALSE(request->error().empty());
    EXPECT_EQ(request->text(), "");
  }
}

TEST_F(HttpTest, DroppedAbortedAndShutDownRequestsEndCleanly) {
  // Dropped by its owner while in progress: the transfer goes with it.
  http.Get(server.httpUrl() + "/slow");
  // The returned pointer was a temporary that died with its statement, so the count is zero
  // without a Poll: the client does not keep a dropped request alive.
  EXPECT_EQ(http.pendingCount(), 0u);

  auto aborted = http.Get(server.httpUrl() + "/slow");
  bool called = false;
  aborted->SetOnComplete([&](HttpRequest&) { called = true; });
  // One round lets the transfer get under way, so that Abort meets a request already being worked
  // on.
  http.Poll();
  aborted->Abort();
  EXPECT_TRUE(aborted->IsDone());
  EXPECT_EQ(aborted->result(), HttpResult::ConnectionError);
  EXPECT_EQ(aborted->error(), "Request aborted");

  // A callback may drop its own request and start a new one.
  std::shared_ptr<HttpRequest> first = http.Get(server.httpUrl() + "/VelaAD/qzrwpdvh.txt");
  std::shared_ptr<HttpRequest> second;
  // The lambda belongs to the request it releases and goes on using its captures after the reset,
  // so the client has to keep the request alive until the callback returns.
  first->SetOnComplete([&](HttpRequest&) {
    first.reset();
    second = http.Get(server.httpUrl() + "/VelaAD/qzrwpdvh.txt");
  });
  // PollUntilDone does not fit here: its list would hold another reference to the first request,
  // and the second is null until the callback has run.
  for (int i = 0; i < 3000 && !(second && second->IsDone()); ++i) {
    http.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(second);
  EXPECT_EQ(second->result(), HttpResult::Success);
  // Checked only after the later polling, which shows that the aborted request's callback is not
  // run late either.
  EXPECT_FALSE(called);

  std::shared_ptr<HttpRequest> outliving;
  {
    // The client is destroyed at the end of this block with the request unfinished, and the
    // request must then end as a connection error instead of staying in progress.
    Http shortLived;
    outliving = shortLived.Get(server.httpUrl() + "/slow");
    shortLived.Poll();
  }
  EXPECT_EQ(outliving->result(), HttpResult::ConnectionError);
  outliving->Abort();  // harmless once done
}

TEST(HttpService, CurrentAndReachability) {
  Http& fallback = Http::Current();
  {
    // Destroyed while it is still the current client; the check after the block expects the same
    // fallback object as before.
    Http mine;
    Http::SetCurrent(&mine);
    EXPECT_EQ(&Http::Current(), &mine);
    mine.SetReachabilityOverride(false);
    EXPECT_FALSE(Http::Current().NetworkReachable());
    mine.SetReachabilityOverride(true);
    EXPECT_TRUE(Http::Current().NetworkReachable());
  }
  // A destroyed current service is never handed out.
  EXPECT_EQ(&Http::Current(), &fallback);
  Http::SetCurrent(nullptr);
}

TEST(ServicesConfig, DefaultFileLoadsAndBadRoutesNameTheMember) {
  auto load = services::LoadConfig(GLIDER_SERVICES_CONFIG);
  ASSERT_TRUE(load.ok) << load.error;
  std::vector<std::string> paths;
  for (const auto& r : load.config.routes) paths.push_back(r.path);
  // Only these paths are required; the file may hold further routes.
  for (const char* p : {"/VelaAD/qzrwpdvh.txt", "/api/index/params", "/tools/KXSwitch", "/getIp", "/api/",
                        "/api/index/huawei"})
    EXPECT_NE(std::find(paths.begin(), paths.end(), p), paths.end()) << p;

  struct Case {
    // The expected error is searched for as a part of the message. Routes are counted from 0, so a
    // fault in the second one is reported as routes[1].
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"routes":[{"path":"/a","status":"200"}]})", R"(routes[0]: "status" must be an integer)"},
      {R"({"routes":[{"path":"/a"},{"path":"b"}]})", R"(routes[1]: "path" must be a string starting with /)"},
      {R"({"routes":[{"path":"/a","dealy_ms":5}]})", R"(routes[0]: unknown member "dealy_ms")"},
      {R"({"routes":[{"path":"/a","body_file":"no-such-file"}]})", R"(routes[0]: "body_file" cannot be read)"},
      {R"({"route":[]})", R"("routes" must be an array)"},
      {R"({"routes":[)", "not JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto bad = services::ParseConfig(c.text, "/nonexistent");
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find(c.error), std::string::npos) << bad.error;
  }
}



// A second server beside the services, for answers they do not give: redirects and bodies sent
// without an announced length.
class EdgeServer {
 public:
  // Binds at once but serves nothing yet, so url() is valid and routes can be added before
  // Start().
  EdgeServer(const std::string& certDir, bool tls) {
    if (tls) {
      server_ = std::make_unique<httplib::SSLServer>((certDir + "/server.pem").c_str(),
                                                     (certDir + "/server.key").c_str());
    } else {
      server_ = std::make_unique<httplib::Server>();
    }
    server_->set_keep_alive_max_count(1);  // so that stopping does not wait for idle connections
    port_ = server_->bind_to_any_port("127.0.0.1");
    scheme_ = tls ? "https" : "http";
  }
  ~EdgeServer() {
    // Stopping makes the listening call return, which lets the join finish. The thread is not
    // joinable if Start() was never called.
    server_->stop();
    if (thread_.joinable()) thread_.join();
  }
  void Redirect(const std::string& path, std::string to) {
    server_->Get(path, [to](const httplib::Request&, httplib::Response& res) { res.set_redirect(to); });
  }
  void Chunked(const std::string& path, std::string body) {
    server_->Get(path, [body](const httplib::Request&, httplib::Response& res) {
      // The body goes out in one write and done() ends it; no total length is sent, so a client
      // can only find an oversized body by counting what arrives.
      res.set_chunked_content_provider("text/plain", [body](size_t, httplib::DataSink& sink) {
        sink.write(body.data(), body.size());
        sink.done();
        return true;
      });
    });
  }
  void Start() {
    // Returns only when the server is running, so neither a request nor the destructor's stop()
    // can come before it.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::string url() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::string scheme_;
};

TEST_F(HttpTest, RedirectsKeepTheScheme) {
  EdgeServer tls(kCertDir, true);
  EdgeServer plain(kCertDir, false);
  const std::string file = "/VelaAD/qzrwpdvh.txt";
  // The targets lie on the fixture's server, so even the accepted redirects lead to another port;
  // only a change of scheme, in either direction, is refused.
  tls.Redirect("/to-http", server.httpUrl() + file);
  tls.Redirect("/to-https", server.httpsUrl() + file);
  plain.Redirect("/to-http", server.httpUrl() + file);
  plain.Redirect("/to-https", server.httpsUrl() + file);
  tls.Start();
  plain.Start();
  struct Case {
    std::string url;
    HttpResult result;
    std::string error;
  };
  const Case cases[] = {
      {tls.url() + "/to-https", HttpResult::Success, ""},
      {tls.url() + "/to-http", HttpResult::ConnectionError,
       "Redirect to another scheme refused: " + server.httpUrl() + file},
      {plain.url() + "/to-http", HttpResult::Success, ""},
      {plain.url() + "/to-https", HttpResult::ConnectionError,
       "Redirect to another scheme refused: " + server.httpsUrl() + file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto request = http.Get(c.url);
    PollUntilDone(http, {request});
    EXPECT_EQ(request->result(), c.result) << request->error();
    EXPECT_EQ(request->error(), c.error);
    EXPECT_EQ(request->text(), c.result == HttpResult::Success ? R"({"oppo":true})" : "");
  }
}

TEST_F(HttpTest, EachRequestHasItsOwnBodyCap) {
  EdgeServer chunked(kCertDir, true);
  chunked.Chunked("/seventeen", std::string(17, 'c'));
  chunked.Start();
  server.SetRoute({"/sixteen", {}, 200, "text/plain", std::string(16, 's'), 0, {}, {}});
  server.SetRoute({"/seventeen", {}, 200, "text/plain", std::string(17, 's'), 0, {}, {}});
  struct Case {
    std::string url;
    std::size_t cap;
    HttpResult result;
  };
  // The cap is inclusive: 16 bytes pass a cap of 16 and 17 do not, whether or not the length was
  // announced.
  const Case cases[] = {
      {server.httpsUrl() + "/sixteen", 16, HttpResult::Success},
      {server.httpsUrl() + "/seventeen", 16, HttpResult::DataProcessingError},  // announced length
      {chunked.url() + "/seventeen", 16, HttpResult::DataProcessingError},      // no length announced
      {chunked.url() + "/seventeen", 17, HttpResult::Success},
      {server.httpsUrl() + "/seventeen", 0, HttpResult::Success},  // 0: the largest cap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " cap " + std::to_string(c.cap));
    auto request = http.Get(c.url, 0, c.cap);
    PollUntilDone(http, {request});
    EXPECT_EQ(request->result(), c.result) << request->error();
    EXPECT_EQ(request->bodyTooLarge(), c.result == HttpResult::DataProcessingError);
    if (c.result == HttpResult::DataProcessingError) {
      // The text is fixed because both failing cases use a cap of 16; a failing case with another
      // cap needs its own text.
      EXPECT_EQ(request->error(), "Response body larger than 16 bytes");
    }
  }
}

}  // namespace
