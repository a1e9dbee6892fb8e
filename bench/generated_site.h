// The generated site the scan benchmarks read: by default 2,000 linked pages of about 10 KB each. Page i links
// to the next page (so every page is reached) and to a few others, spread over the site.
#pragma once

#include "platform/testing/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace generated_site {

constexpr int PageCount = 2000;
constexpr int LinksPerPage = 8;
constexpr std::size_t PageBytes = 10 * 1024;

inline std::string PageName(int I) { return I == 0 ? "index.html" : "page" + std::to_string(I) + ".html"; }

// Hands each of Count pages to Take in order of PageName, one at a time (a large site is never held
// whole); the same bytes on every call.
template <class F> void ForEachPage(int Count, F Take) {
    static const char *const Words[] = {"harbour",  "lantern", "granite", "meadow", "copper", "willow",
                                        "northern", "ferry",   "atlas",   "quiet",  "market", "sailor",
                                        "bright",   "timber",  "garden",  "river"};
    std::mt19937 random(12345);
    std::string page;
    for (int i = 0; i < Count; ++i) {
        page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Page " + std::to_string(i) +
               "</title>\n<meta name=\"keywords\" content=\"site, page " + std::to_string(i) +
               "\">\n<meta name=\"description\" content=\"Generated page\"></head><body>\n";
        page += "<a href=\"" + PageName((i + 1) % Count) + "\">next</a>\n";
        for (int l = 1; l < LinksPerPage; ++l)
            page +=
                "<a href=\"" + PageName(static_cast<int>(random() % static_cast<unsigned>(Count))) + "\">more</a>\n";
        while (page.size() < PageBytes) {
            page += "<p>";
            for (int w = 0; w < 12; ++w) {
                page += Words[random() % 16];
                page += ' ';
            }
            page += "</p>\n";
        }
        page += "</body></html>\n";
        Take(i, page);
    }
}

// The pages of the usual site in order of PageName.
inline std::vector<std::string> Pages() {
    std::vector<std::string> pages;
    pages.reserve(PageCount);
    ForEachPage(PageCount, [&](int, const std::string &Page) { pages.push_back(Page); });
    return pages;
}

using testsupport::TScratchFolder;

} // namespace generated_site
