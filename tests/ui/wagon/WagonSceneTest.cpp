/*
 * Checks the numbers behind the effects around the wagon: the taps of the sideways blur, the dust
 * and smoke puffs, and the cabin's fireflies. Time is an argument of the puff functions, so a test
 * picks any moment without running the frames before it.
 */
#include "ui/wagon/WagonScene.h"

#include <gtest/gtest.h>

#include <numeric>

using WagonScene::BlurTap;
using WagonScene::Puff;

namespace {

void expectPuffs(const std::vector<Puff> &actual, const std::vector<Puff> &expected)
{
    // This has to be fatal and come first: it leaves the helper before the loop could read past
    // the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9);
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9);
        EXPECT_NEAR(actual[i].radius, expected[i].radius, 1e-9);
        EXPECT_NEAR(actual[i].opacity, expected[i].opacity, 1e-9);
    }
}

double weightSum(const std::vector<BlurTap> &kernel)
{
    // The start value is 0.0 because accumulate keeps its sum in that type; an int would cut every
    // partial sum to a whole number.
    return std::accumulate(kernel.begin(), kernel.end(), 0.0, [](double s, const BlurTap &t) { return s + t.weight; });
}

} // namespace

TEST(WagonScene, BlurKernelIsASingleTapWhenThereIsNothingToBlur)
{
    const std::vector<BlurTap> single{{0.0, 1.0}};
    EXPECT_EQ(WagonScene::horizontalBlurKernel(2.0, 1), single);
    EXPECT_EQ(WagonScene::horizontalBlurKernel(2.0, 0), single);
    EXPECT_EQ(WagonScene::horizontalBlurKernel(0.0, 9), single);
    EXPECT_EQ(WagonScene::horizontalBlurKernel(0.05, 9), single);
    EXPECT_EQ(WagonScene::horizontalBlurKernel(-1.0, 5), single);
}

TEST(WagonScene, BlurKernelTapsByCase)
{
    struct Row
    {
        double sigma;
        int taps;
        std::vector<BlurTap> kernel;
    };
    // Taps are evenly spaced from -2.5 to 2.5 sigma: 2.4 with 9 taps spans -6 to 6 in steps of 12
    // / 8 = 1.5. Weights follow exp(-offset² / (2 × sigma²)), scaled to a sum of 1.
    const Row rows[] = {
        {1.0, 5, {{-2.5, 0.0219296449}, {-1.25, 0.2285121469}, {0, 0.4991164165}, {1.25, 0.2285121469},
                  {2.5, 0.0219296449}}},
        {0.0501, 2, {{-0.12525, 0.5}, {0.12525, 0.5}}},
        {2.4, 9, {{-6, 0.0110020045}, {-4.5, 0.0431751450}, {-3, 0.1146435194}, {-1.5, 0.2059770970},
                  {0, 0.2504044681}, {1.5, 0.2059770970}, {3, 0.1146435194}, {4.5, 0.0431751450},
                  {6, 0.0110020045}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.sigma << " " << row.taps);
        const std::vector<BlurTap> kernel = WagonScene::horizontalBlurKernel(row.sigma, row.taps);
        ASSERT_EQ(kernel.size(), row.kernel.size());
        for (std::size_t i = 0; i < kernel.size(); ++i) {
            EXPECT_NEAR(kernel[i].offset, row.kernel[i].offset, 1e-12);
            EXPECT_NEAR(kernel[i].weight, row.kernel[i].weight, 1e-9);
            EXPECT_NEAR(kernel[i].weight, kernel[kernel.size() - 1 - i].weight, 1e-15); // symmetric
            // With an even count the two middle taps are equal; the sign test leaves that pair
            // out.
            if (i > 0 && kernel[i].offset <= 0) {
                EXPECT_GT(kernel[i].weight, kernel[i - 1].weight); // rising towards the centre
            }
        }
        EXPECT_NEAR(weightSum(kernel), 1.0, 1e-12);
    }
}

TEST(WagonScene, DustByCase)
{
    // The first puff is 0.45 through its life: x = 112 - 30 × 0.45 = 98.5, radius = 2.5 + 6 × 0.45
    // = 5.2, opacity = 0.26 × 0.5 × 0.55 = 0.0715. The others follow 0.2 of a life apart, the
    // fourth wrapped round to 0.05.
    expectPuffs(WagonScene::dust(100, 0.5, 0.5), {
                                                    {98.5, 92.75, 5.2, 0.0715},
                                                    {92.5, 91.75, 6.4, 0.0455},
                                                    {86.5, 90.75, 7.6, 0.0195},
                                                    {110.5, 94.75, 2.8, 0.1235},
                                                    {104.5, 93.75, 4.0, 0.0975},
                                                });
    // A fresh puff starts at the wagon's back at road level, as big and as dense as dust gets.
    EXPECT_EQ(WagonScene::dust(0, 1, 0).front(), (Puff{12, 95, 2.5, 0.26}));
    for (const Puff &puff : WagonScene::dust(300, 0, 12.34))
        EXPECT_EQ(puff.opacity, 0.0);
}

TEST(WagonScene, SmokeByCase)
{
    // At 1 s puff 0 is 0.28 through its life, so y = 37 - 30 × 0.28 = 28.6; the rest follow a
    // sixth of a life apart. Puff 4, at 0.947, has faded out, and puff 5 has wrapped to 0.113.
    expectPuffs(WagonScene::smoke(0.5, 1.0), {
                                                 {1011.7704691235, 28.6, 3.14, 0.2100545926},
                                                 {1007.8595691082, 23.6, 4.0566666667, 0.2475716350},
                                                 {1006.2723703169, 18.6, 4.9733333333, 0.1980059434},
                                                 {1007.2558453345, 13.6, 5.89, 0.0787921319},
                                                 {1003.7760635814, 8.6, 6.8066666667, 0.0},
                                                 {1010.7723703169, 33.6, 2.2233333333, 0.0986513465},
                                             });
    // Past 1/1.15 of its life a puff is exactly invisible; at its birth it is too.
    const double lateLife = 0.9 / 0.28; // puff 0 at f = 0.9
    EXPECT_EQ(WagonScene::smoke(1.0, lateLife).front().opacity, 0.0);
    EXPECT_EQ(WagonScene::smoke(1.0, 0.0).front().opacity, 0.0);
    // Thicker once the wagon has arrived: from 0.18 to full strength.
    const double before = WagonScene::smoke(0.0, 1.0)[1].opacity;
    const double after = WagonScene::smoke(1.0, 1.0)[1].opacity;
    // Same puff, same moment: its fade cancels out, and the ratio leaves only the strength, about
    // 5.56.
    EXPECT_NEAR(after / before, 1.0 / 0.18, 1e-9);
}

TEST(WagonScene, FirefliesAreTheCabinsSix)
{
    ASSERT_EQ(WagonScene::fireflies.size(), 6u);
    EXPECT_EQ(WagonScene::fireflies[0], (WagonScene::Firefly{944, 78, 0.0}));
    EXPECT_EQ(WagonScene::fireflies[5], (WagonScene::Firefly{1048, 52, 4.1}));
}
