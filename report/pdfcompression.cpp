// Qt's PDF writer compresses every page at zlib's default level, which is
// most of the time kt410r spends on a large chart; it offers no setting for
// it. kt410r defines zlib's deflateInit_ itself (exported from the program,
// see CMakeLists.txt), so the writer's requests for the default level get
// level 3 instead: about a third less time for a sixth more bytes. Requests
// for any other level pass through unchanged. Where the program's symbol
// does not take the place of zlib's (a Qt with its own zlib), nothing
// changes.
#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <dlfcn.h>
#include <zlib.h>

namespace {

constexpr int kPdfLevel = 3;

using DeflateInit = int (*)(z_streamp, int, const char*, int);

DeflateInit zlibDeflateInit() {
    static const auto real = reinterpret_cast<DeflateInit>(dlsym(RTLD_NEXT, "deflateInit_"));
    return real;
}

} // namespace

extern "C" int deflateInit_(z_streamp stream, int level, const char* version, int streamSize) {
    const DeflateInit real = zlibDeflateInit();
    if (!real)
        return Z_VERSION_ERROR;
    return real(stream, level == Z_DEFAULT_COMPRESSION ? kPdfLevel : level, version, streamSize);
}
#endif
