// Colour spaces and data providers.
#include <cstdlib>
#include <cstring>

#include "platform/coregraphics/CoreGraphics.h"

OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(CGColorSpace, NSObject)
OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(CGDataProvider, NSObject)

CGColorSpace* CGColorSpace::initWithModel(CGColorSpaceModel model) {
  model_ = model;
  return this;
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void) {
  return CGColorSpace::alloc()->initWithModel(kCGColorSpaceModelRGB);
}
CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space) {
  return space ? space->model() : kCGColorSpaceModelUnknown;
}
size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space) { return space ? space->numberOfComponents() : 0; }
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space) { return objc_retain(space); }
void CGColorSpaceRelease(CGColorSpaceRef space) { objc_release(space); }

CGDataProvider* CGDataProvider::initWithData(void* info, const void* data, size_t size,
                                             CGDataProviderReleaseDataCallback release) {
  info_ = info;
  data_ = data;
  size_ = size;
  release_ = release;
  return this;
}

CGDataProvider* CGDataProvider::initWithCopyOfBytes(const void* data, size_t size) {
  // One byte at least, so that an empty copy still has an address.
  owned_ = std::malloc(size ? size : 1);
  if (!owned_) {
    release();
    return nil;
  }
  if (size) std::memcpy(owned_, data, size);
  data_ = owned_;
  size_ = size;
  return this;
}

void CGDataProvider::dealloc() {
  if (release_) release_(info_, data_, size_);
  std::free(owned_);
  CxxObject::dealloc();
}

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData) {
  if (!data && size) return nullptr;
  return CGDataProvider::alloc()->initWithData(info, data, size, releaseData);
}
CGDataProviderRef CGDataProviderCreateWithCopyOfData(const void* data, size_t size) {
  if (!data && size) return nullptr;
  return CGDataProvider::alloc()->initWithCopyOfBytes(data, size);
}
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider) { return objc_retain(provider); }
void CGDataProviderRelease(CGDataProviderRef provider) { objc_release(provider); }
