#include "ecu/LineFiles.h"

#include "platform/TextFile.h"

namespace ecufiles {

bool leggiRighe(const std::string& percorso, std::vector<std::string>& righe)
{
    righe.clear();
    auto bytes = platform::readFileBytes(percorso);
    if (!bytes)
        return false;
    // Lines end with CR LF only; a lone CR or LF stays inside its line, and
    // a final CR LF leaves an empty last line.
    const std::string& s = *bytes;
    if (s.empty())
        return true;
    size_t start = 0;
    for (;;) {
        size_t p = s.find("\r\n", start);
        if (p == std::string::npos) {
            righe.emplace_back(s.substr(start));
            break;
        }
        righe.emplace_back(s.substr(start, p - start));
        start = p + 2;
    }
    return true;
}

}  // namespace ecufiles
