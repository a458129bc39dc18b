// The character screen as text (UTF-8, a line for each row, trailing blanks
// dropped): the desktop's --dump-text and the web page's text layer.
#include "console/runtime.h"
#include "console/session.h"
#include "console/sjis.h"

namespace console {

std::string textDump() {
  std::string dump;
  if (!run().window) return dump;
  for (const TextRow& row : run().window->textLayer) {
    std::string bytes;
    for (std::size_t c = 0; c < row.size(); ++c) {
      const Cell& cell = row[c];
      if (cell.byteKind == ByteKind::Lead && c + 1 < row.size() && row[c + 1].byteKind == ByteKind::Trail) {
        bytes += static_cast<char>(cell.character);
        bytes += static_cast<char>(row[++c].character);
      } else if (cell.byteKind == ByteKind::Single) {
        bytes += static_cast<char>(cell.character);
      } else {
        bytes += ' ';  // half of a character whose other half is gone
      }
    }
    std::string line = sjis::toUtf8(bytes);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    dump += line;
    dump += '\n';
  }
  return dump;
}

}  // namespace console
