# Makes a development CA and a server certificate for 127.0.0.1 and localhost, offline, with the
# openssl command-line tool. Run as: cmake -DOPENSSL=... -DOUT_DIR=... -P make_certs.cmake
# Outputs: ca.pem, ca.key, server.pem, server.key (EC P-256, valid ten years).
foreach(v OPENSSL OUT_DIR)
  if(NOT ${v})
    message(FATAL_ERROR "make_certs.cmake: ${v} not set")
  endif()
endforeach()
file(MAKE_DIRECTORY "${OUT_DIR}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "make_certs.cmake: ${ARGN} failed: ${err}")
  endif()
endfunction()

set(ca_ext "${OUT_DIR}/ca.ext")
set(server_ext "${OUT_DIR}/server.ext")
file(WRITE "${ca_ext}"
  "basicConstraints=critical,CA:TRUE\n"
  "keyUsage=critical,keyCertSign,cRLSign\n"
  "subjectKeyIdentifier=hash\n")
file(WRITE "${server_ext}"
  "basicConstraints=critical,CA:FALSE\n"
  "keyUsage=critical,digitalSignature,keyEncipherment\n"
  "extendedKeyUsage=serverAuth\n"
  "subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost\n"
  "authorityKeyIdentifier=keyid\n"
  "subjectKeyIdentifier=hash\n")

run(${OPENSSL} ecparam -name prime256v1 -genkey -noout -out "${OUT_DIR}/ca.key")
run(${OPENSSL} req -new -key "${OUT_DIR}/ca.key" -out "${OUT_DIR}/ca.csr" -subj "/CN=Glider Development CA"
    -config /dev/null)
run(${OPENSSL} x509 -req -in "${OUT_DIR}/ca.csr" -key "${OUT_DIR}/ca.key" -out "${OUT_DIR}/ca.pem" -days 3650
    -sha256 -extfile "${ca_ext}")
run(${OPENSSL} ecparam -name prime256v1 -genkey -noout -out "${OUT_DIR}/server.key.tmp")
# PKCS#8, the form every TLS library reads.
run(${OPENSSL} pkcs8 -topk8 -nocrypt -in "${OUT_DIR}/server.key.tmp" -out "${OUT_DIR}/server.key")
file(REMOVE "${OUT_DIR}/server.key.tmp")
run(${OPENSSL} req -new -key "${OUT_DIR}/server.key" -out "${OUT_DIR}/server.csr" -subj "/CN=localhost"
    -config /dev/null)
run(${OPENSSL} x509 -req -in "${OUT_DIR}/server.csr" -CA "${OUT_DIR}/ca.pem" -CAkey "${OUT_DIR}/ca.key"
    -CAcreateserial -CAserial "${OUT_DIR}/ca.srl" -out "${OUT_DIR}/server.pem" -days 3650 -sha256
    -extfile "${server_ext}")
file(REMOVE "${OUT_DIR}/server.csr" "${OUT_DIR}/ca.csr" "${ca_ext}" "${server_ext}")
