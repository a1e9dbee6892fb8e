// Page-database files of any shape: loading gives pages or the XML parser's error; what loaded saves
// to a file that loads and saves to the same bytes, and loads again to the same pages.
#include "app/document/page_database.h"
#include "platform/core/string_list.h"
#include "platform/testing/fuzz_check.h"
#include "platform/testing/scratch_folder.h"
#include "platform/xml/xml_document.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// One scratch folder for the run, removed at its end.
const std::filesystem::path &Scratch() {
    static const testsupport::TScratchFolder folder("page_database_fuzz");
    return folder.Path();
}

std::string ReadBytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool SamePages(const SpiderDocument &a, const SpiderDocument &b) {
    if (a.PageCount() != b.PageCount())
        return false;
    for (int i = 0; i < a.PageCount(); ++i) {
        PageData x, y;
        a.GetPageInfo(i, x);
        b.GetPageInfo(i, y);
        if (x.ManuallyAdded != y.ManuallyAdded || x.Weight != y.Weight || x.Title != y.Title ||
            x.UserKeywords != y.UserKeywords || x.Indexed != y.Indexed || x.Url != y.Url || x.Content != y.Content ||
            x.MetaDescription != y.MetaDescription || x.MetaKeywords != y.MetaKeywords)
            return false;
    }
    return a.IgnoreFiles().Equals(&b.IgnoreFiles()) && a.IgnoreFolders().Equals(&b.IgnoreFolders());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto input = Scratch() / "input.txt", once = Scratch() / "once.txt", twice = Scratch() / "twice.txt";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    SpiderDocument db(nullptr);
    try {
        db.LoadFromFile(input.string());
    } catch (const EXMLDocError &) {
        return 0;
    }
    // A page read from outside may hold a character XML forbids (a parser that takes "&#6;"): it is kept
    // as read and dropped when written, so the comparison starts with the first file we wrote.
    db.SaveToFile(once.string(), "http://site.test/");
    SpiderDocument back(nullptr);
    back.LoadFromFile(once.string());
    back.SaveToFile(twice.string(), "http://site.test/");
    FuzzCheck(ReadBytes(once) == ReadBytes(twice));
    SpiderDocument again(nullptr);
    again.LoadFromFile(twice.string());
    FuzzCheck(SamePages(back, again));
    return 0;
}
