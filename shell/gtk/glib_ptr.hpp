#pragma once
// Owning pointers for GLib-allocated values: each frees with the function its library names.
#include <memory>

#include <glib-object.h>

namespace tarvenol::gtk {

template <auto Release>
struct GlibRelease {
    template <class T>
    void operator()(T* value) const { Release(value); }
};

template <class T, auto Release>
using GlibPtr = std::unique_ptr<T, GlibRelease<Release>>;

template <class T>
using GObjectPtr = GlibPtr<T, g_object_unref>;
using GErrorPtr = GlibPtr<GError, g_error_free>;
using GCharPtr = GlibPtr<char, g_free>;

}  // namespace tarvenol::gtk
