#pragma once
// The one web context both windows share: where pages keep their data, the packaged-asset
// scheme, the bridge's web-process extension, and in test builds the one trusted test certificate.
#include <filesystem>
#include <memory>

#include "shell/gtk/compat.hpp"
#include "shell/gtk/glib_ptr.hpp"
#include "support/result.hpp"

namespace tarvenol::gtk {

class WebContext {
public:
    // `web_data` holds the pages' cookies and storage, `web_cache` their cache; `extension_directory`
    // holds the bridge's web-process extension and nothing else.
    static Result<std::unique_ptr<WebContext>> create(const std::filesystem::path& web_data,
                                                      const std::filesystem::path& web_cache,
                                                      const std::filesystem::path& extension_directory);

    WebKitWebContext* get() const { return m_context.get(); }

private:
    explicit WebContext(GObjectPtr<WebKitWebContext> context) : m_context(std::move(context)) {}
    static void serve_packaged_asset(WebKitURISchemeRequest* request, gpointer);

    GObjectPtr<WebKitWebContext> m_context;
};

}  // namespace tarvenol::gtk
