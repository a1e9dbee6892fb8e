// Documents of any shape: loading gives a tree or EXMLDocError, and a loaded tree saves to a
// text that loads to the same text again. Seeds are in seeds/xml_document_fuzz/; copy them to a
// scratch folder and give that folder as the corpus, so that new inputs do not land in the source tree.
#include "platform/xml/xml_document.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    TXMLDocument doc;
    try {
        doc.LoadFromXML(std::string(reinterpret_cast<const char *>(data), size));
    } catch (const EXMLDocError &) {
        return 0;
    }
    const AnsiString once = doc.SaveToXML();
    TXMLDocument again;
    again.LoadFromXML(once); // an exception here aborts the run
    if (again.SaveToXML() != once)
        std::abort();
    return 0;
}
