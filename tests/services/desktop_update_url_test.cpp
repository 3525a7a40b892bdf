/*
 * Checks that opening an update URL accepts only https URLs on the site domain or its www and
 * downloads subdomains, matched exactly, and passes an accepted URL to the launcher. Rejected URLs
 * give one fixed error code and launch nothing. A recording launcher captures each argument vector
 * and can be made to fail, so its error is seen unchanged.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "build_settings.hpp"
#include "services/desktop_update_url.hpp"
#include "shell/headless/recording_services.hpp"

namespace tarvenol {
namespace {

TEST(DesktopUpdateUrl, OpensOnlyUrlsOnTheThreeTrustedHostsByteForByte) {
    const std::string site = build::site_domain;
    // An upper-cased copy of the domain checks that host matching is case sensitive.
    std::string upper_site = site;
    for (char& c : upper_site) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        std::string url;
        bool trusted;
    };
    // Rejections cover a missing path slash, another scheme, capitals, a leading blank, user info,
    // an explicit port, extra text after the domain, and the production host.
    const Case cases[] = {
        {"https://" + site + "/", true},
        {"https://www." + site + "/download", true},
        {"https://downloads." + site + "/tarvenol_0.2.0_amd64.deb", true},
        {"https://downloads." + site + "/get?v=0.2.0&os=linux#latest", true},
        {"https://" + site, false},
        {"http://" + site + "/", false},
        {"HTTPS://" + site + "/", false},
        {"https://" + upper_site + "/", false},
        {" https://" + site + "/", false},
        {"https://user@" + site + "/", false},
        {"https://" + site + "@evil.example/", false},
        {"https://" + site + ":443/", false},
        {"https://" + site + ".evil.example/", false},
        {"https://" + site + "x/", false},
        {"https://" + std::string(build::production_host) + "/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // A new launcher per case, so launched() holds only that case's call.
        RecordingLauncher launcher;
        auto opened = open_desktop_update_url(launcher, c.url);
        if (c.trusted) {
            EXPECT_TRUE(opened) << c.url;
            // The URL goes on unchanged, as one argument, with no shell in between.
            EXPECT_EQ(launcher.launched(), (std::vector<std::vector<std::string>>{{browser_opener_program, c.url}}))
                << c.url;
        } else {
            // Shows an empty string if the open unexpectedly succeeded, so the mismatch appears in
            // the failure message.
            EXPECT_EQ(opened ? "" : opened.error(), "desktop_update_url_is_not_trusted") << c.url;
            EXPECT_TRUE(launcher.launched().empty()) << c.url;
        }
    }
}

TEST(DesktopUpdateUrl, ReportsALaunchFailure) {
    RecordingLauncher launcher;
    // The launcher's failure text reaches the caller unchanged.
    launcher.fail_with("No such file or directory (os error 2)");
    auto opened = open_desktop_update_url(launcher, "https://www." + std::string(build::site_domain) + "/");
    EXPECT_EQ(opened ? "" : opened.error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tarvenol
