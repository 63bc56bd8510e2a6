#pragma once
// Texts and age rating of the start-up advisory and privacy pages. The defaults are configuration
// values; the authored asset supplies the ones shown.
#include <string>

#include "engine/core/resources.hpp"
#include "game/ads/age.hpp"

namespace ORV::ADFrame {

struct StartAllData {
  std::string YSCompany = "示例互动娱乐有限公司";             // company named in the privacy text
  std::string company = "著作权人：示例互动娱乐有限公司";     // rights-holder line
  std::string accession = "软著登记号：2024SR0000000";        // software registration line
  Age age = Age::Age_12;

  // Asset fields "YSCompany", "company", "accession" and "age" (a name of Age).
  void Read(eng::AssetReader& reader) {
    reader.String("YSCompany", YSCompany);
    reader.String("company", company);
    reader.String("accession", accession);
    ReadEnum(reader, "age", age, kAgeNames);
  }
};

}  // namespace ORV::ADFrame
