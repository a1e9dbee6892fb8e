// The generated site the scan benchmarks read: 2,000 linked pages of about 10 KB each. Page i links
// to the next page (so every page is reached) and to a few others, spread over the site.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace generated_site {

constexpr int PageCount = 2000;
constexpr int LinksPerPage = 8;
constexpr std::size_t PageBytes = 10 * 1024;

inline std::string PageName(int I) { return I == 0 ? "index.html" : "page" + std::to_string(I) + ".html"; }

// The pages in order of PageName; the same bytes on every call.
inline std::vector<std::string> Pages() {
    static const char *const Words[] = {"harbour", "lantern", "granite", "meadow", "copper", "willow",
                                        "northern", "ferry",  "atlas",   "quiet",  "market", "sailor",
                                        "bright",  "timber",  "garden",  "river"};
    std::vector<std::string> pages;
    pages.reserve(PageCount);
    std::mt19937 random(12345);
    for (int i = 0; i < PageCount; ++i) {
        std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Page " + std::to_string(i) +
                           "</title>\n<meta name=\"keywords\" content=\"site, page " + std::to_string(i) +
                           "\">\n<meta name=\"description\" content=\"Generated page\"></head><body>\n";
        page += "<a href=\"" + PageName((i + 1) % PageCount) + "\">next</a>\n";
        for (int l = 1; l < LinksPerPage; ++l)
            page += "<a href=\"" + PageName(static_cast<int>(random() % PageCount)) + "\">more</a>\n";
        while (page.size() < PageBytes) {
            page += "<p>";
            for (int w = 0; w < 12; ++w) {
                page += Words[random() % 16];
                page += ' ';
            }
            page += "</p>\n";
        }
        page += "</body></html>\n";
        pages.push_back(std::move(page));
    }
    return pages;
}

} // namespace generated_site
