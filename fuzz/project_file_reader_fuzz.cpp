// The project reader fed with arbitrary bytes. The first byte chooses how the
// rest is stored (plain, scrambled, chunked, both) and the parse step; the
// rest is the file.
#include "data/file.h"
#include "data/project_file_reader.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

std::string g_path;

class TCountingHandler : public TXMLElementHandler {
 public:
  void OnStartElement(const char* name, const TXMLAttributes& attributes) override {
    for (int i = 0; i < attributes.GetCount(); ++i) {
      m_bytes += size_t(attributes.GetValueEnd(i) - attributes.GetValueBegin(i));
    }
    m_bytes += name[0] != '\0';
  }
  void OnEndElement(const char* name) override { m_bytes += name[0] != '\0'; }
  bool IsFinished() const override { return false; }

 private:
  size_t m_bytes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static wxInitializer initializer;
  wxLog::EnableLogging(false);
  g_path = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/nar_reader_fuzz_") +
           std::to_string(getpid()) + ".ned";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) {
    return 0;
  }
  uint8_t control = data[0];
  FILE* out = std::fopen(g_path.c_str(), "wb");
  if (out == nullptr) {
    return 0;
  }
  std::fwrite(data + 1, 1, size - 1, out);
  std::fclose(out);

  TNedFile file;
  if (!file.Open(wxFileName(g_path))) {
    return 0;
  }
  file.SetFlags(((control & 1) != 0 ? kEntryFlagScrambled : 0) | ((control & 2) != 0 ? kEntryFlagChunked : 0));
  uint32_t step = (control & 4) != 0 ? kProjectStartParseStep : kProjectParseStep;
  TCountingHandler handler;
  ReadProjectDocument(file, "fuzz", step, handler);
  return 0;
}
