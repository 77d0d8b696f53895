#include "engine/render/StageTransform.h"

#include <gtest/gtest.h>

namespace vdn {
namespace {

struct StageRow {
    const char* name;
    ScaleMode mode;
    QSizeF control;
    QRectF expectedStage; // where the 550 x 400 stage lands
};

TEST(StageTransform, PlacesTheStageForEachScaleMode)
{
    const QSizeF stage(550, 400);
    const StageRow rows[] = {
        {"show all, wide control", ScaleMode::ShowAll, {1100, 400}, {275, 0, 550, 400}},
        {"show all, tall control", ScaleMode::ShowAll, {550, 800}, {0, 200, 550, 400}},
        {"show all, same size", ScaleMode::ShowAll, {550, 400}, {0, 0, 550, 400}},
        {"no border, wide control crops top and bottom", ScaleMode::NoBorder, {1100, 400}, {0, -200, 1100, 800}},
        {"no border, tall control crops the sides", ScaleMode::NoBorder, {550, 800}, {-275, 0, 1100, 800}},
        {"exact fit stretches", ScaleMode::ExactFit, {1100, 200}, {0, 0, 1100, 200}},
    };
    for (const StageRow& row : rows) {
        SCOPED_TRACE(row.name);
        const QRectF placed = stageTransform(stage, row.control, row.mode).mapRect(QRectF(QPointF(), stage));
        EXPECT_NEAR(placed.x(), row.expectedStage.x(), 1e-9);
        EXPECT_NEAR(placed.y(), row.expectedStage.y(), 1e-9);
        EXPECT_NEAR(placed.width(), row.expectedStage.width(), 1e-9);
        EXPECT_NEAR(placed.height(), row.expectedStage.height(), 1e-9);
    }
}

TEST(StageTransform, DegenerateSizesGiveTheIdentity)
{
    EXPECT_TRUE(stageTransform({0, 400}, {100, 100}, ScaleMode::ShowAll).isIdentity());
    EXPECT_TRUE(stageTransform({550, 400}, {0, 0}, ScaleMode::NoBorder).isIdentity());
}

} // namespace
} // namespace vdn
