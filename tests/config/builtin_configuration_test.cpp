/*
 * Checks the configuration assembled at build time (identity, package version, shell settings and
 * counts) against fixed expectations. It also covers the strict semantic-version parser and the
 * embedded icon pixels, which are compared with a libpng decode of the committed PNG files. The
 * remaining tests cover how page URLs are classed as local or remote, and the helper that runs the
 * build on its own thread with a fixed stack size. Each test builds its own values through free
 * functions and compares them, so the tests need no particular order.
 */
#include "config/builtin_configuration.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <pthread.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "config/configuration_thread.hpp"
#include "config/packaged_address.hpp"
#include "config/semantic_version.hpp"

namespace tarvenol {
namespace {

TEST(BuiltinConfiguration, CarriesIdentityVersionAndSettings) {
    const auto configuration = build_builtin_configuration();
    // The result carries an error on failure; streaming it makes the assertion message say why the
    // build failed, not only that it did.
    ASSERT_TRUE(configuration.has_value()) << configuration.error();
    EXPECT_EQ(configuration->identity.product_name, "Tarvenol");
    EXPECT_EQ(configuration->identity.version, "0.1.2");
    EXPECT_EQ(configuration->identity.bundle_identifier, "com.tarvenol.dev");
    EXPECT_EQ(configuration->package.name, "Tarvenol");
    // The version is held parsed as major, minor, patch, pre-release and build, and text() must
    // print it back as the same string the identity holds.
    EXPECT_EQ(configuration->package.version, (SemanticVersion{0, 1, 2, "", ""}));
    EXPECT_EQ(configuration->package.version.text(), "0.1.2");

    const ShellSettings& shell = configuration->shell;
    EXPECT_EQ(shell.development_server_address.scheme, "http");
    EXPECT_EQ(shell.development_server_address.host, "localhost");
    EXPECT_EQ(shell.development_server_address.port, 3000);
    EXPECT_EQ(shell.development_server_address.path, "/");
    EXPECT_FALSE(shell.content_security_policy.has_value());
    EXPECT_TRUE(shell.packaged_page_headers.empty());
    EXPECT_FALSE(shell.injects_global_script_object);
    EXPECT_EQ(shell.application_icon_files,
              (std::vector<std::string>{"icons/128x128.png", "icons/128x128@2x.png", "icons/512x512.png",
                                        "icons/icon.ico"}));
    EXPECT_EQ(configuration->assets.size(), 4u);
    // The count pins the size of the allow list, so adding or removing an entry means changing
    // this number.
    EXPECT_EQ(configuration->access.allowed.size(), 117u);
    EXPECT_EQ(configuration->default_window_icon.pixels.data(), default_window_icon().pixels.data())
        << "the configuration refers to the built-in pixels, it does not copy or decode them";
}

TEST(SemanticVersion, ParsesStrictlyAndPrintsBack) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"0.1.2", true},   {"10.20.30", true},    {"1.2.3-alpha.1", true}, {"1.2.3-rc.1+build.5", true},
        {"1.2.3+exp.sha.5114f85", true},          {"1.2", false},          {"1.2.3.4", false},
        {"01.2.3", false}, {"1.2.3-", false},     {"1.2.3-01", false},     {"1.2.3+", false},
        {"1.2.3-a..b", false}, {"v1.2.3", false}, {"", false},             {"1.2.99999999999999999999", false},
    };
    // Valid strings must also print back unchanged, so parsing keeps pre-release and build text as
    // written. Rejected cases cover a missing or extra number, leading zeros in a number or
    // numeric pre-release part, nothing after '-' or '+', an empty dot-separated part, a leading
    // 'v', the empty string, and a patch too large for its integer type.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto version = parse_semantic_version(c.text);
        // ASSERT ends the test at the first mismatch, so text() below is only reached when a value
        // is present.
        ASSERT_EQ(version.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(version->text(), c.text);
        }
    }
    // value() throws if parsing fails, which gtest reports as a failure of this test.
    const auto full = parse_semantic_version("1.2.3-rc.1+build.5").value();
    EXPECT_EQ(full, (SemanticVersion{1, 2, 3, "rc.1", "build.5"}));
}

// The pixels the build decoded must be exactly what libpng reads from the committed file.
std::vector<std::uint8_t> decode_png(const std::filesystem::path& path, int& width, int& height) {
    // Uses libpng's simplified API. The begin call reads only the header, and the format is then
    // set to 8-bit RGBA so libpng converts whatever the file holds. PNG_IMAGE_SIZE sizes the
    // buffer for that format, e.g. 128 x 128 x 4 = 65,536 bytes.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // On failure an empty vector comes back and width and height keep the caller's zeros, so the
    // size checks in the test fail.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 makes libpng use the packed row width of four bytes per pixel.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

TEST(BuiltinImages, AreTheCommittedIconsDecoded) {
    // Byte counts are width x height x 4: 128 x 128 x 4 = 65,536 and 52 x 43 x 4 = 8,944.
    const struct {
        const char* file;
        RgbaImage image;
        int width, height;
        std::size_t bytes;
    } cases[] = {
        {"icons/128x128.png", default_window_icon(), 128, 128, 65'536},
        {"icons/tray.png", tray_icon_image(), 52, 43, 8'944},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(c.image.width, c.width);
        EXPECT_EQ(c.image.height, c.height);
        ASSERT_EQ(c.image.pixels.size(), c.bytes);
        int width = 0, height = 0;
        const auto decoded = decode_png(std::filesystem::path(TARVENOL_SOURCE_DIR) / c.file, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // Byte-for-byte equality with the libpng decode shows the embedded pixels are RGBA rows in
        // the same order with no padding.
        EXPECT_TRUE(std::ranges::equal(decoded, c.image.pixels));
        // Index 3 is the alpha byte of the first pixel.
        EXPECT_EQ(c.image.pixels[3], 0) << "top-left corner is transparent";
    }
    const auto icon = default_window_icon();
    // Row 64, column 64 of a 128-pixel-wide image starts at (64 x 128 + 64) x 4 = 33,024, and the
    // +3 below selects that pixel's alpha.
    const std::size_t centre = (64 * 128 + 64) * 4;
    EXPECT_EQ(icon.pixels[centre + 3], 255) << "the tile is opaque in the middle";
}

TEST(PackagedAddress, SplashStartsOnThePackagedPageUnlessDevelopmentBuild) {
    using packaged::BuildFlavour;
    // The release page uses the custom scheme with host localhost; the development build points at
    // the development server address the first test expects.
    EXPECT_EQ(packaged::splash_start_url(BuildFlavour::Release), "tarvenol://localhost/index.html");
    EXPECT_EQ(packaged::splash_start_url(BuildFlavour::Development), "http://localhost:3000/index.html");

    const struct {
        const char* url;
        PageOrigin::Kind kind;
    } cases[] = {
        {"tarvenol://localhost/index.html", PageOrigin::Kind::Local},
        {"TARVENOL://LocalHost/", PageOrigin::Kind::Local},
        {"tarvenol://other/index.html", PageOrigin::Kind::Remote},
        {"http://localhost:3000/index.html", PageOrigin::Kind::Remote},
        {"https://app.tarvenol.com/", PageOrigin::Kind::Remote},
        {"tarvenol:index.html", PageOrigin::Kind::Remote},
    };
    // Only the custom scheme with host localhost counts as local, compared without regard to case.
    // Another host, an http address (even the development server) or a URL with no '//' authority
    // is remote, and the URL is kept exactly as given.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const PageOrigin origin = packaged::page_origin_for_url(c.url);
        EXPECT_EQ(origin.kind, c.kind);
        EXPECT_EQ(origin.url, c.url);
    }
}

TEST(ConfigurationThread, BuildsOnItsOwnThreadWithAnEightMebibyteStack) {
    const pthread_t caller = pthread_self();
    bool ran_on_other_thread = false;
    std::size_t stack_size = 0;
    const auto configuration = build_configuration_on_thread([&]() -> Result<BuiltinConfiguration> {
        // This runs inside the builder, so it compares against the caller's thread id captured
        // before the call.
        ran_on_other_thread = !pthread_equal(pthread_self(), caller);
        pthread_attr_t attributes;
        // pthread_getattr_np reports the running thread's attributes, including the stack size it
        // was created with; if it fails, stack_size stays 0 and the check below fails.
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstacksize(&attributes, &stack_size);
            pthread_attr_destroy(&attributes);
        }
        return build_builtin_configuration();
    });
    ASSERT_TRUE(configuration.has_value()) << configuration.error().text;
    EXPECT_TRUE(ran_on_other_thread);
    // 8 MiB = 8 x 1024 x 1024 = 8,388,608 bytes.
    EXPECT_EQ(stack_size, 8'388'608u);
    EXPECT_EQ(configuration->package.version.text(), "0.1.2");
}

TEST(ConfigurationThread, TellsABuildFailureFromAThreadThatCouldNotStart) {
    using Kind = ConfigurationThreadFailure::Kind;
    // A builder that returns an error yields kind BuildFailed, with the builder's text passed
    // through.
    const auto failed = build_configuration_on_thread([]() -> Result<BuiltinConfiguration> { return fail("bad version"); });
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind, Kind::BuildFailed);
    EXPECT_EQ(failed.error().text, "bad version");

    // An exception thrown by the builder is caught and reported the same way, with its what()
    // text.
    const auto threw = build_configuration_on_thread([]() -> Result<BuiltinConfiguration> {
        throw std::runtime_error("out of memory");
    });
    ASSERT_FALSE(threw.has_value());
    EXPECT_EQ(threw.error().kind, Kind::BuildFailed);
    EXPECT_EQ(threw.error().text, "out of memory");

    bool ran = false;
    // A one-byte stack is below the minimum pthreads accepts, so the thread is never created and
    // the body never runs. The error is the errno text followed by its number, which is 22 for
    // EINVAL.
    const auto not_started = run_on_thread_with_stack(1, [&] { ran = true; });
    ASSERT_FALSE(not_started.has_value());
    EXPECT_EQ(not_started.error(), "Invalid argument (os error 22)");
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tarvenol
