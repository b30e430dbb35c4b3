/*
 * Checks how a file name alone decides the kind of preview, and how the text for a file without
 * one is worded.
 */
#include "ui/main/MediaPreviewContent.h"

#include <gtest/gtest.h>

namespace {

TEST(MediaPreviewContent, KindsAndTheNoPreviewSentence)
{
    using Kind = MediaPreviewContent::Kind;
    EXPECT_EQ(MediaPreviewContent::kindOf(QStringLiteral("IMG.JPG")), Kind::picture);
    EXPECT_EQ(MediaPreviewContent::kindOf(QStringLiteral("IMG.CR3")), Kind::picture);
    EXPECT_EQ(MediaPreviewContent::kindOf(QStringLiteral("C.MP4")), Kind::video);
    EXPECT_EQ(MediaPreviewContent::kindOf(QStringLiteral("S.WAV")), Kind::audio);
    EXPECT_EQ(MediaPreviewContent::kindOf(QStringLiteral("C.XML")), Kind::text);
    EXPECT_EQ(MediaPreviewContent::kindOf(QStringLiteral("A001.BRAW")), Kind::none);
    // The extension is put in lower case for the sentence, whatever its case in the name.
    EXPECT_EQ(MediaPreviewContent::noPreviewTitle(QStringLiteral("A001.BRAW")),
              QStringLiteral("No preview available for .braw"));
    // A name without a dot has an empty extension, so only the bare dot is left.
    EXPECT_EQ(MediaPreviewContent::noPreviewTitle(QStringLiteral("README")), QStringLiteral("No preview available for ."));
    EXPECT_EQ(MediaPreviewContent::noPreviewExplanation(), QStringLiteral("Preview can’t open this camera format."));
}

} // namespace
