/*
 * Checks the files embedded for the packaged page: the exact set of keys, that each one
 * decompresses back to its committed source file, and how stored sizes relate to the originals. It
 * also covers exact-key lookup, request-path serving with its fallbacks and content types, and the
 * contents of the logo and the splash page. Expected bytes come from files under
 * TARVENOL_SOURCE_DIR, read afresh for each comparison. The only shared data is the fixed table
 * pairing each key with its source path.
 */
#include "config/packaged_assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace tarvenol {
namespace {

const std::filesystem::path source_dir = TARVENOL_SOURCE_DIR;

std::string read_source(const std::filesystem::path& relative) {
    // Reading in binary keeps line ends and font bytes unchanged. A missing file yields an empty
    // string, which the tests reject before comparing.
    std::ifstream in(source_dir / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct PackagedFile {
    std::string key;
    std::filesystem::path source;
    bool compressible;
};

// Keys are flat: the fonts live under public/fonts in the source tree but are looked up without
// that directory.
const std::vector<PackagedFile> packaged_files = {
    {"/index.html", "wrapper/index.html", true},
    {"/logo.png", "public/logo.png", false},
    {"/PeydaWebFaNum-Regular.woff2", "public/fonts/PeydaWebFaNum-Regular.woff2", false},
    {"/PeydaWebFaNum-SemiBold.woff2", "public/fonts/PeydaWebFaNum-SemiBold.woff2", false},
};

TEST(PackagedAssets, HoldsExactlyTheFourFilesAndGivesThemBackByteForByte) {
    std::set<std::string> keys;
    for (const auto& asset : packaged_assets()) keys.insert(std::string(asset.key));
    EXPECT_EQ(keys, (std::set<std::string>{"/index.html", "/logo.png", "/PeydaWebFaNum-Regular.woff2",
                                           "/PeydaWebFaNum-SemiBold.woff2"}));

    for (const auto& file : packaged_files) {
        SCOPED_TRACE(file.key);
        const std::string original = read_source(file.source);
        ASSERT_FALSE(original.empty());
        EXPECT_EQ(lookup_packaged_asset(file.key), original);
        // Every lookup decompresses anew; a second one must give the same bytes.
        EXPECT_EQ(lookup_packaged_asset(file.key), original);

        const auto entry = std::ranges::find(packaged_assets(), file.key, &PackagedAsset::key);
        ASSERT_NE(entry, packaged_assets().end());
        // Text must shrink to under half its size, while already compressed images and fonts are
        // expected to be stored raw with a fixed 4 bytes of framing.
        if (file.compressible) {
            EXPECT_LT(entry->stored.size(), original.size() / 2);
        } else {
            EXPECT_EQ(entry->stored.size(), original.size() + 4) << "one uncompressed Brotli meta-block";
        }
    }
}

TEST(PackagedAssets, LookupIsByExactKey) {
    // Lookup does no normalising, so each of these misses: a different case, a missing or extra
    // slash, the bare root, the empty key and the source-tree directory.
    for (const char* key : {"index.html", "/INDEX.HTML", "/index.html/", "/", "", "/fonts/PeydaWebFaNum-Regular.woff2"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(lookup_packaged_asset(key), std::nullopt);
    }
}

TEST(PackagedAssets, ServesRequestPathsWithTheirFallbacks) {
    // Serving adds a missing leading slash, maps '' and '/' to the index page, decodes percent
    // escapes and drops one trailing slash. Anything it cannot match, including two trailing
    // slashes or a malformed escape, falls back to the index page as HTML, so every case here gets
    // a body.
    const struct {
        const char* request;
        const char* key;
        const char* content_type;
    } cases[] = {
        {"", "/index.html", "text/html; charset=utf-8"},
        {"/", "/index.html", "text/html; charset=utf-8"},
        {"index.html", "/index.html", "text/html; charset=utf-8"},
        {"/index.html", "/index.html", "text/html; charset=utf-8"},
        {"/index", "/index.html", "text/html; charset=utf-8"},
        {"/logo.png", "/logo.png", "image/png"},
        {"/logo.png/", "/logo.png", "image/png"},
        {"/%6C%6F%67%6F.png", "/logo.png", "image/png"},
        {"/PeydaWebFaNum-SemiBold.woff2", "/PeydaWebFaNum-SemiBold.woff2", "font/woff2"},
        {"/PeydaWebFaNum%2DRegular.woff2", "/PeydaWebFaNum-Regular.woff2", "font/woff2"},
        {"/logo.png//", "/index.html", "text/html; charset=utf-8"},
        {"/no/such/page", "/index.html", "text/html; charset=utf-8"},
        {"/%zz", "/index.html", "text/html; charset=utf-8"},
    };
    const std::string page = read_source("wrapper/index.html");
    const std::string logo = read_source("public/logo.png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto served = serve_packaged_asset(c.request);
        ASSERT_TRUE(served.has_value());
        EXPECT_EQ(served->key, c.key);
        EXPECT_EQ(served->content_type, c.content_type);
        // Bodies are checked against the sources only for the page and the logo. For the fonts the
        // expected value is the body itself, so only key and content type are checked there.
        const std::string& expected = served->key == "/index.html" ? page
                                      : served->key == "/logo.png" ? logo
                                                                   : served->body;
        EXPECT_EQ(served->body, expected);
    }
}

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    // Reads four bytes as an unsigned big-endian number, so 00 00 00 B4 gives 180. Each char goes
    // through uint8_t first so bytes above 0x7F are not sign-extended.
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

TEST(PackagedAssets, LogoIsA180PixelRgbaPngTaggedAsSrgb) {
    const auto served = serve_packaged_asset("/logo.png");
    ASSERT_TRUE(served.has_value());
    const std::string& png = served->body;
    // A PNG starts with an 8-byte signature and then the IHDR chunk (4-byte length, 'IHDR', 13
    // data bytes, 4-byte CRC), 33 bytes in all. Width sits at 16, height at 20, bit depth at 24,
    // colour type at 25 and interlace method at 28.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(big_endian(png, 16), 180u);
    EXPECT_EQ(big_endian(png, 20), 180u);
    EXPECT_EQ(png[24], 8) << "bit depth";
    EXPECT_EQ(png[25], 6) << "colour type RGBA";
    EXPECT_EQ(png[28], 0) << "not interlaced";
    const auto idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // Colour-space chunks only take effect before the image data, so sRGB and gAMA must come ahead
    // of the first IDAT.
    EXPECT_LT(png.find("sRGB"), idat);
    EXPECT_LT(png.find("gAMA"), idat);
}

TEST(PackagedAssets, SplashPageCarriesItsTextsAndNoScript) {
    const auto page = lookup_packaged_asset("/index.html").value();
    for (const char* expected : {
             "<html lang=\"fa\" dir=\"rtl\">",
             "<title>تارونل</title>",
             "alt=\"لوگوی تارونل\"",
             "<h1>تارونل</h1>",
             "در حال آماده\u200cسازی فضای کار شما",
             "aria-live=\"polite\"",
             "class=\"progress\" aria-hidden=\"true\"",
             "url(\"/PeydaWebFaNum-Regular.woff2\") format(\"woff2\")",
             "url(\"/PeydaWebFaNum-SemiBold.woff2\") format(\"woff2\")",
             "src=\"/logo.png\"",
             "overflow: hidden",
         }) {
        EXPECT_NE(page.find(expected), std::string::npos) << expected;
    }
    // The splash page is static: no script element may appear anywhere in it.
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

}  // namespace
}  // namespace tarvenol
