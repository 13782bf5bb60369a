// The host versions at which the picture operations change interface, and the signatures of the
// host's picture and Graphics methods that they look up, in one place.
#pragma once

#include <cstdint>

// Each threshold is compared as rbversion >= threshold, except kMaskMethodAfterVersion, which is
// compared strictly (rbversion > threshold).
constexpr double kAlphaChannelPictureVersion = 2011.04;  // NewPictureWithAlphaChannel
constexpr double kNativeHandleVersion = 2016.0;          // best representations and CopyOSHandle
constexpr double kDoubleDrawPictureVersion = 2018.02;    // DrawPicture with Double parameters
constexpr double kMaskMethodAfterVersion = 2020.0;       // the Mask method instead of the entry

constexpr const char* kDrawPictureDoubleSignature =
    "DrawPicture(Image as Picture, x as Double, y as Double, w as Double, h as Double, sx as Double = 0, sy as "
    "Double = 0, sw as Double = -10000, sh as Double = -10000)";
constexpr const char* kDrawPictureIntegerSignature =
    "DrawPicture(Image as Picture, x as Integer, y as Integer, w as Integer, h as Integer, sx as Integer = 0, sy as "
    "Integer = 0, sw as Integer = -10000, sh as Integer = -10000)";
constexpr const char* kPictureConstructorSignature = "Constructor(width as integer, height as integer)";
constexpr const char* kMaskGetterSignature = "Mask(create As Boolean = True) As Picture";
constexpr const char* kMaskSetterSignature = "Mask(assigns newMask As Picture)";
constexpr const char* kBestRepresentationSignature =
    "BestRepresentation(width As Integer, height As Integer, scale As Double) As Picture";
constexpr const char* kCopyOSHandleSizedSignature =
    "CopyOSHandle(width As Integer, height As Integer, scale As Double, type As Picture.HandleType) As Ptr";
constexpr const char* kCopyOSHandleSignature = "CopyOSHandle(type As Picture.HandleType) As Ptr";

// The scale at which best representations and sized handles are asked for.
constexpr double kRepresentationScale = 4.0;

// Host picture types (PluginPictureGetType).
constexpr int64_t kPictureTypeImageSet = 0;
constexpr int64_t kPictureTypeMutable = 2;
constexpr int64_t kPictureTypeVector = 3;
