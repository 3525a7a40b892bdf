/*
 * Exposes the embedded Brotli-compressed files as a table, decompresses one file on request, and
 * answers packaged-address requests by trying a fixed list of keys derived from the path. Each
 * lookup scans the embedded array linearly by key. Nothing decompressed is cached, so every
 * request decodes its file again.
 */
#include "config/packaged_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include <boost/url/pct_string_view.hpp>

#include "config/embedded_files.hpp"

namespace tarvenol {
namespace {

const std::vector<PackagedAsset>& table() {
    // Built once, on first use, as views over the embedded arrays; the keys and byte spans point
    // into static data.
    static const std::vector<PackagedAsset> assets = [] {
        std::vector<PackagedAsset> out;
        for (const auto& asset : embedded::packaged_assets) out.push_back({asset.key, asset.brotli});
        return out;
    }();
    return assets;
}

const embedded::EmbeddedAsset* find_embedded(std::string_view key) {
    const auto found = std::ranges::find(embedded::packaged_assets, key, &embedded::EmbeddedAsset::key);
    return found == embedded::packaged_assets.end() ? nullptr : &*found;
}

std::optional<std::string> decompress(const embedded::EmbeddedAsset& asset) {
    const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder) return std::nullopt;

    std::string out;
    // original_size is only a capacity hint; the result's length comes from what the decoder
    // writes.
    out.reserve(asset.original_size);
    const std::uint8_t* next_in = asset.brotli.data();
    std::size_t available_in = asset.brotli.size();
    std::array<std::uint8_t, 16384> chunk;
    while (true) {
        std::uint8_t* next_out = chunk.data();
        std::size_t available_out = chunk.size();
        const auto status = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out,
                                                          &next_out, nullptr);
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
        // Success with input left over means trailing bytes after the stream, which is treated as
        // a failure like a corrupt stream.
        if (status == BROTLI_DECODER_RESULT_SUCCESS) return available_in == 0 ? std::optional(out) : std::nullopt;
        if (status != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;  // corrupt or cut short
    }
}

struct ContentType {
    std::string_view extension;
    std::string_view type;
};
constexpr ContentType content_types[] = {
    {".html", "text/html; charset=utf-8"},
    {".woff2", "font/woff2"},
    {".png", "image/png"},
};

// Percent-decoding of the request path; text that is not valid percent-encoding is looked up as
// it stands (it then matches no key and the request gets the splash page).
std::string percent_decoded(std::string_view path) {
    const auto encoded = boost::urls::make_pct_string_view(path);
    return encoded ? encoded->decode() : std::string(path);
}

}  // namespace

std::span<const PackagedAsset> packaged_assets() { return table(); }

std::optional<std::string> lookup_packaged_asset(std::string_view key) {
    const auto* asset = find_embedded(key);
    return asset ? decompress(*asset) : std::nullopt;
}

std::string_view packaged_content_type(std::string_view key) {
    for (const auto& [extension, type] : content_types)
        if (key.ends_with(extension)) return type;
    return "application/octet-stream";
}

std::optional<ServedAsset> serve_packaged_asset(std::string_view request_path) {
    if (request_path.ends_with('/')) request_path.remove_suffix(1);
    std::string path = percent_decoded(request_path);
    if (path.empty())
        path = "index.html";
    else if (path.starts_with('/'))
        path.erase(0, 1);

    // For "/about/" the slash is dropped, giving the candidates "/about", "/about.html",
    // "/about/index.html", then "/index.html". An empty path becomes "index.html", so "/" serves
    // "/index.html".
    const std::string candidates[] = {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
    for (const auto& key : candidates) {
        if (!find_embedded(key)) continue;
        auto body = lookup_packaged_asset(key);
        // A key that exists but fails to decompress ends the search instead of falling through to
        // the next candidate.
        if (!body) return std::nullopt;
        return ServedAsset{key, std::string(packaged_content_type(key)), std::move(*body)};
    }
    return std::nullopt;
}

}  // namespace tarvenol
