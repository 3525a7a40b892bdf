#include "shell/gtk/web_context.hpp"

#include <string>

#include "build_settings.hpp"
#include "config/absolute_url.hpp"
#include "config/packaged_address.hpp"
#include "config/packaged_assets.hpp"

namespace tarvenol::gtk {
namespace {

void fail_request(WebKitURISchemeRequest* request, const char* text) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

// Test builds trust their local server's certificate for the production host and nothing else;
// every other certificate error still fails the load.
Result<> trust_test_certificate(WebKitWebContext* context) {
    if (build::test_certificate_path[0] == '\0') return {};
    GError* raw_error = nullptr;
    GObjectPtr<GTlsCertificate> certificate(g_tls_certificate_new_from_file(build::test_certificate_path, &raw_error));
    GErrorPtr error(raw_error);
    if (!certificate) return fail(std::string("cannot read the test certificate: ") + error->message);
    auto production = parse_absolute_url(std::string("https://") + build::production_host);
    if (!production) return fail(production.error());
    compat::allow_certificate_for_host(context, certificate.get(), production->host.c_str());
    return {};
}

}  // namespace

void WebContext::serve_packaged_asset(WebKitURISchemeRequest* request, gpointer) {
    auto served = tarvenol::serve_packaged_asset(webkit_uri_scheme_request_get_path(request));
    if (!served) return fail_request(request, "not found");
    auto* body = new std::string(std::move(served->body));
    const gsize size = body->size();
    // The stream may outlive this call; the bytes free the body when it is done with them.
    GlibPtr<GBytes, g_bytes_unref> bytes(g_bytes_new_with_free_func(
        body->data(), size, [](gpointer data) { delete static_cast<std::string*>(data); }, body));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    webkit_uri_scheme_response_set_content_type(response.get(), served->content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

Result<std::unique_ptr<WebContext>> WebContext::create(const std::filesystem::path& web_data,
                                                       const std::filesystem::path& web_cache,
                                                       const std::filesystem::path& extension_directory) {
    GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
        "base-data-directory", web_data.c_str(), "base-cache-directory", web_cache.c_str(), nullptr));
    // The hosted app's sign-in lives in its cookies: keep them across runs, as a browser does.
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data.get()),
                                                 (web_data / "cookies.sqlite").c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    GObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));
    WebKitWebContext* raw = context.get();

    compat::set_web_extensions_directory(raw, extension_directory.c_str());
    webkit_web_context_set_cache_model(raw, WEBKIT_CACHE_MODEL_WEB_BROWSER);

    webkit_web_context_register_uri_scheme(raw, packaged::scheme, &WebContext::serve_packaged_asset, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(raw);
    // A secure context, like the https page; and only packaged pages may show packaged pages, so
    // no remote page can frame or open one.
    webkit_security_manager_register_uri_scheme_as_secure(security, packaged::scheme);
    webkit_security_manager_register_uri_scheme_as_display_isolated(security, packaged::scheme);

    if (auto trusted = trust_test_certificate(raw); !trusted) return fail(trusted.error());
    return std::unique_ptr<WebContext>(new WebContext(std::move(context)));
}

}  // namespace tarvenol::gtk
