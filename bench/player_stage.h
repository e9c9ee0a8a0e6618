// The stage the frame benchmarks draw: a Player with a built movie in level 0 and a
// stage view composing it at HIGH quality into a 550 x 400 32-bit bitmap, drawn once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "player/composition/stage_view.h"
#include "player/player.h"
#include "render/target_bitmap.h"

namespace vexa::bench {

struct PlayerStage {
    Player player;
    TargetBitmap bitmap;
    std::unique_ptr<composition::StageView> view;

    explicit PlayerStage(const std::vector<uint8_t>& movie) {
        MovieStream& root = player.rootMovie();
        root.pushBytes(movie.data(), movie.size());
        root.processArrived();
        bitmap.create(kPixelFormat32, 550, 400);
        view = std::make_unique<composition::StageView>(player.displayList);
        view->quality.level = composition::kQualityHigh;
        composition::bindTarget(*view, bitmap.target(), root.frameRect);
        composition::drawDirty(*view);
    }
    ~PlayerStage() { view.reset(); }
};

}  // namespace vexa::bench
