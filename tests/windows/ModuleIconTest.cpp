// GetModuleIcon: a new 16x16 icon from the module's one 32-bit image.
#include "VornLibrary.h"

namespace {

BITMAP BitmapOf(HBITMAP bitmap) {
  BITMAP info = {};
  EXPECT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  return info;
}

// Numeric resource types: RT_ICON and RT_GROUP_ICON.
constexpr WORD kIconType = 3;
constexpr WORD kIconGroupType = 14;

#pragma pack(push, 2)
// An icon group resource: its header and first directory entry.
struct IconGroup {
  WORD reserved, type, count;
  BYTE width, height, colours, reserved2;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

class ModuleIcon : public VornTest {};

TEST_F(ModuleIcon, IsSixteenBySixteenWithColourAndMask) {
  HICON icon = static_cast<HICON>(Vorn().GetModuleIcon());
  ASSERT_NE(icon, nullptr);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  EXPECT_TRUE(info.fIcon);
  ASSERT_NE(info.hbmColor, nullptr) << "a monochrome icon";
  ASSERT_NE(info.hbmMask, nullptr);

  BITMAP colour = BitmapOf(info.hbmColor);
  EXPECT_EQ(colour.bmWidth, 16);
  EXPECT_EQ(colour.bmHeight, 16);
  EXPECT_EQ(colour.bmBitsPixel, 32);
  BITMAP mask = BitmapOf(info.hbmMask);
  EXPECT_EQ(mask.bmWidth, 16);
  EXPECT_EQ(mask.bmHeight, 16);

  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
}

// The loaded bitmap has the screen's depth whatever the image's; the
// resource itself must list the one 16x16 32-bit image, so that nothing
// is scaled or reduced.
TEST_F(ModuleIcon, ComesFromOneSixteenBySixteenThirtyTwoBitImage) {
  HRSRC found = FindResourceA(VornModule(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(kIconGroupType));
  ASSERT_NE(found, nullptr) << "no icon group 1";
  ASSERT_GE(SizeofResource(VornModule(), found), sizeof(IconGroup));
  auto group = static_cast<const IconGroup*>(LockResource(LoadResource(VornModule(), found)));
  EXPECT_EQ(group->count, 1);
  EXPECT_EQ(group->width, 16);
  EXPECT_EQ(group->height, 16);
  EXPECT_EQ(group->bitCount, 32);

  HRSRC image = FindResourceA(VornModule(), MAKEINTRESOURCEA(group->id), MAKEINTRESOURCEA(kIconType));
  ASSERT_NE(image, nullptr) << "no icon " << group->id;
  auto header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(VornModule(), image)));
  EXPECT_EQ(header->biWidth, 16);
  EXPECT_EQ(header->biHeight, 32);  // colour and mask
  EXPECT_EQ(header->biBitCount, 32);
}

TEST_F(ModuleIcon, GivesANewIconOnEveryCall) {
  HICON first = static_cast<HICON>(Vorn().GetModuleIcon());
  HICON second = static_cast<HICON>(Vorn().GetModuleIcon());
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  DestroyIcon(first);
  DestroyIcon(second);
}

}  // namespace
