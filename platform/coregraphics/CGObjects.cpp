// Colour spaces and data providers.
#include <cstdlib>
#include <cstring>

#include "platform/coregraphics/CGPrivate.h"

namespace {

// The colour space state holds only plain values to drop, but registering a class takes a release
// function.
void releaseNothing(CGColorSpacePrivate&) {}

// Serves both kinds of provider: borrowed memory goes back through the caller's callback, if there
// is one, and copied memory is freed through owned. For borrowed memory owned is null, and free
// ignores it.
void releaseProvider(CGDataProviderPrivate& provider) {
  if (provider.release) provider.release(provider.info, provider.data, provider.size);
  std::free(provider.owned);
}

Class colorSpaceClass = Nil;
Class dataProviderClass = Nil;

}  // namespace

// Registered with the other framework classes, after the root class.
__attribute__((constructor(102))) static void qlx_registerCGObjects() {
  colorSpaceClass = CGRegisterClass<kCGColorSpaceState, &releaseNothing>("CGColorSpace");
  dataProviderClass = CGRegisterClass<kCGDataProviderState, &releaseProvider>("CGDataProvider");
}

// Each call makes a new object, which the caller has to release.
CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void) {
  CGColorSpaceRef space = CGCreateObject<CGColorSpaceRef>(colorSpaceClass, kCGColorSpaceState);
  CGState(space)->model = kCGColorSpaceModelRGB;
  return space;
}
CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space) {
  return space ? CGState(space)->model : kCGColorSpaceModelUnknown;
}
size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space) {
  if (!space) return 0;
  // Counts colour components only; alpha is not among them.
  return CGState(space)->model == kCGColorSpaceModelRGB ? 3 : 1;
}
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space) { return CGRetainObject(space); }
void CGColorSpaceRelease(CGColorSpaceRef space) { CGReleaseObject(space); }

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData) {
  // Null data is accepted with size 0. On refusal the callback is not called, so the memory
  // remains the caller's.
  if (!data && size) return nullptr;
  CGDataProviderRef provider = CGCreateObject<CGDataProviderRef>(dataProviderClass, kCGDataProviderState);
  *CGState(provider) = CGDataProviderPrivate{info, data, size, releaseData, nullptr};
  return provider;
}

// The caller may free or change its data as soon as this returns.
CGDataProviderRef CGDataProviderCreateWithCopyOfData(const void* data, size_t size) {
  if (!data && size) return nullptr;
  // One byte at least, so that an empty copy still has an address.
  void* copy = std::malloc(size ? size : 1);
  if (!copy) return nullptr;
  // The guard keeps a null data pointer away from memcpy, which does not allow one even for zero
  // bytes.
  if (size) std::memcpy(copy, data, size);
  // The copy is stored both as data, for reading, and as owned, for freeing. The callback stays
  // null, so the memory is released just once.
  CGDataProviderRef provider = CGCreateObject<CGDataProviderRef>(dataProviderClass, kCGDataProviderState);
  *CGState(provider) = CGDataProviderPrivate{nullptr, copy, size, nullptr, copy};
  return provider;
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider) { return CGRetainObject(provider); }
void CGDataProviderRelease(CGDataProviderRef provider) { CGReleaseObject(provider); }
