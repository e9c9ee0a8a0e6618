// Levels and libraries, and imports between movies: waiting for the source, binding,
// holding back actions, the domain rule, and unloading a source.
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "movie/tag_dispatch.h"

namespace vexa {
namespace {

using test::defineShape;
using test::load;
using test::MovieBuilder;
using test::place2;
using test::TagList;
using test::ticks;
using test::tree;

// Builds a one-frame movie of the given version that puts shape 1 at depth 1, moved x units right.
// The tests tell levels apart by that x, which shows up as the second-to-last number of the
// child's line in the tree dump.
std::vector<uint8_t> oneShapeMovie(int version, int32_t x) {
    MovieBuilder movie(version);
    defineShape(movie, 1);
    place2(movie, {.depth = 1, .id = 1, .matrix = test::translate(x, 0)});
    movie.showFrame();
    return movie.build();
}

// Level 3 is made first and level 5 second, yet level 5 becomes the first extra level and links on
// to level 3. A new level is therefore put at the head of the list, right after level 0, and the
// list is not sorted by number. The dump still prints them as 0, 3, 5.
TEST(Levels, NewLevelsGoDirectlyAfterLevelZeroAndKeepTheirPlaceWhenReplaced) {
    test::ModelPlayer player;
    load(player.rootMovie(), oneShapeMovie(6, 0));
    MovieStream* three = player.getLevel(3);
    load(*three, oneShapeMovie(6, 30));
    MovieStream* five = player.getLevel(5);
    load(*five, oneShapeMovie(6, 50));
    EXPECT_EQ(player.firstExtraLevel(), five);
    EXPECT_EQ(five->nextInList, three);
    ticks(player, 1);
    EXPECT_EQ(tree(player),
              "0 65534 98 - 65536 0 0 65536 0 0\n"
              "  1 1 0 - 65536 0 0 65536 0 0\n"
              "3 65534 98 - 65536 0 0 65536 0 0\n"
              "  1 1 0 - 65536 0 0 65536 30 0\n"
              "5 65534 98 - 65536 0 0 65536 0 0\n"
              "  1 1 0 - 65536 0 0 65536 50 0\n"
              "frame: 1\n");

    EXPECT_EQ(player.getLevel(3), three);  // replaced: same stream, same place
    // Calling getLevel on a level that already exists resets it. totalLength reads -1 again, and
    // the next load fills the same stream.
    EXPECT_EQ(three->totalLength, -1);
    EXPECT_EQ(five->nextInList, three);
    load(*three, oneShapeMovie(6, 33));
    ticks(player, 1);
    // The reload moved the shape to x = 33, so the first child of level 3's clip now carries tx 33
    // and not 30.
    EXPECT_EQ(three->clip->firstChild->matrix.tx, 33);

    // Unloading level 5 unlinks it. findLevel then returns null, and level 3 moves up to be the
    // first extra level.
    player.unloadLevel(5);
    EXPECT_EQ(player.findLevel(5), nullptr);
    EXPECT_EQ(player.firstExtraLevel(), three);
}

TEST(Levels, LoadingIntoLevelZeroUnloadsEveryLevelAndLibrary) {
    test::ModelPlayer player;
    load(player.rootMovie(), oneShapeMovie(6, 0));
    load(*player.getLevel(2), oneShapeMovie(6, 0));
    player.newLibrary(0);
    ticks(player, 1);
    // getLevel(0) on a loaded root tears everything down: level 2 and library 0 go, and the root
    // stream is reset. The dump is empty ("frame: 0"), and the thread list holds only the root.
    MovieStream* zero = player.getLevel(0);
    EXPECT_EQ(zero, &player.rootMovie());
    EXPECT_EQ(player.firstExtraLevel(), nullptr);
    EXPECT_EQ(player.firstLibrary(), nullptr);
    EXPECT_EQ(zero->totalLength, -1);
    EXPECT_EQ(tree(player), "frame: 0\n");
    EXPECT_EQ(player.firstThread(), &player.rootMovie());
    EXPECT_EQ(player.rootMovie().nextThread, nullptr);
    // The next movie in level 0 starts again.
    EXPECT_FALSE(player.started);
    load(*zero, oneShapeMovie(6, 0));
    EXPECT_TRUE(player.started);
}

TEST(Levels, ReservedLevelNumbersNeedTheInternalFlag) {
    test::ModelPlayer player;
    // Numbers from kFirstReservedLevel up return null unless getLevel's third argument is true.
    // The number just below that limit is given out as usual.
    EXPECT_EQ(player.getLevel(kFirstReservedLevel), nullptr);
    EXPECT_NE(player.getLevel(kFirstReservedLevel, false, true), nullptr);
    EXPECT_NE(player.getLevel(kFirstReservedLevel - 1), nullptr);
}

TEST(Levels, LibraryLoadsAreNumberedFromZeroAndFoundByUrl) {
    test::ModelPlayer player;
    player.getLevel(4);
    // Request numbers count from 0 in call order, and each is kept in libraryRequests with its
    // URL. Making level 4 first does not shift them.
    EXPECT_EQ(player.startLibraryLoad("a.vxb", nullptr), 0);
    EXPECT_EQ(player.startLibraryLoad("b.vxb", nullptr), 1);
    ASSERT_EQ(player.libraryRequests.size(), 2u);
    EXPECT_EQ(player.libraryRequests[1].url, "b.vxb");
    MovieStream* library = player.newLibrary(1);
    library->sourceUrl = "Dir/B.VXB";
    // findLibrary matches sourceUrl without regard to case, so "dir/b.vxb" finds "Dir/B.VXB". It
    // still needs the whole string: the bare file name "b.vxb" finds nothing.
    EXPECT_EQ(player.findLibrary("dir/b.vxb"), library);
    EXPECT_EQ(player.findLibrary("b.vxb"), nullptr);
    EXPECT_TRUE(library->definitionsOnly);
}

// A source library: a shape exported as "box", a sprite exported as "clip" whose init
// action carries marker 7.
std::vector<uint8_t> libraryMovie(int version) {
    TagList sprite;
    sprite.showFrame();
    MovieBuilder movie(version);
    defineShape(movie, 1, Rect{0, 500, 0, 500});
    movie.sprite(2, sprite);
    test::exportAssets(movie, {{1, "box"}, {2, "clip"}});
    // The init action for sprite 2 carries marker byte 7, which the tests read back from the Init
    // queue.
    test::initAction(movie, 2, {7, 0});
    place2(movie, {.depth = 1, .id = 1});  // a frame tag: never runs in a library
    movie.showFrame();
    return movie.build();
}

// Imports box as 10, clip as 11 and nothing as 12; actions with markers 1 (before the
// import) and 2 (after it); places 10 and 11.
std::vector<uint8_t> importingMovie(int version) {
    MovieBuilder movie(version);
    // Marker 1 comes before the import tag and marker 2 after it. This lets the tests see which
    // actions the import holds back.
    test::doAction(movie, {1, 0});
    test::importAssets(movie, "lib.vxb", {{10, "box"}, {11, "clip"}, {12, "nothing"}});
    test::doAction(movie, {2, 0});
    place2(movie, {.depth = 1, .id = 10});
    place2(movie, {.depth = 2, .id = 11});
    movie.showFrame();
    return movie.build();
}

TEST(Levels, AnImportWaitsForItsSourceHoldsBackActionsAndBindsWhenItArrives) {
    test::ModelPlayer player;
    MovieStream& root = player.rootMovie();
    root.url = "main.vxb";
    load(root, importingMovie(6));
    ASSERT_EQ(player.libraryRequests.size(), 1u);
    EXPECT_EQ(player.libraryRequests[0].url, "lib.vxb");
    // lib.vxb is not loaded, so loading the root files one library request and leaves importWait
    // waiting. The next dispatch returns kTimelineDataMissing, so the timeline stalls on the
    // import tag.
    EXPECT_TRUE(root.importWait.waiting());
    EXPECT_EQ(dispatchTag(root), kTimelineDataMissing);
    // Three ticks place nothing and run nothing. The action with marker 1, met before the import,
    // sits in the heldBack queue and not in the main queue.
    ticks(player, 3);
    EXPECT_EQ(tree(player), "0 65534 98 - 65536 0 0 65536 0 0\nframe: 0\n");
    EXPECT_EQ(test::mainQueue(player).count, 0);
    EXPECT_EQ(player.displayList.queues.heldBack.count, 1);

    // The library takes the request's number and a url that matches the import. Loading it binds
    // the import: the wait ends, the held-back marker 1 moves to the main queue, and the library's
    // init marker 7 is queued.
    MovieStream* library = player.newLibrary(player.libraryRequests[0].number);
    library->url = library->sourceUrl = "lib.vxb";
    load(*library, libraryMovie(6));
    EXPECT_FALSE(root.importWait.waiting());
    EXPECT_EQ(player.displayList.queues.heldBack.count, 0);
    EXPECT_EQ(test::markersOf(player, test::mainQueue(player)), (std::vector<int>{1}));
    EXPECT_EQ(test::markersOf(player, player.displayList.queues[QueueKind::Init]), (std::vector<int>{7}));
    // The aliases are transparent: the source's own entries.
    CharacterDef* box = findCharacter(root, 10);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->owner, library);
    EXPECT_EQ(box->bounds.xmax, 500);
    // The library exports no "nothing", so id 12 stays unbound and findCharacter returns null.
    EXPECT_EQ(findCharacter(root, 12), nullptr);
    // Looking up the export name "clip" on the importer gives its own entry 11, the alias bound to
    // the library's sprite.
    EXPECT_EQ(findExported(root, "clip"), root.dictionary.findOwn(11));

    // This tick plays frame 0 at last. The box goes to depth 1 and an instance of the clip to
    // depth 2, and that instance's timeline reads from the library stream. Marker 2 follows marker
    // 1 in the main queue.
    ticks(player, 1);
    EXPECT_EQ(tree(player),
              "0 65534 98 - 65536 0 0 65536 0 0\n"
              "  1 1 0 - 65536 0 0 65536 0 0\n"
              "  2 2 6 instance1 65536 0 0 65536 0 0\n"
              "frame: 1\n");
    EXPECT_EQ(test::atDepth(player, 2)->thread->stream, library);
    EXPECT_EQ(test::markersOf(player, test::mainQueue(player)), (std::vector<int>{1, 2}));
}

TEST(Levels, AnImportFromALoadedLibraryBindsAtOnce) {
    test::ModelPlayer player;
    MovieStream* library = player.newLibrary(0);
    library->url = "lib.vxb";
    load(*library, libraryMovie(6));
    load(player.rootMovie(), importingMovie(6));
    // A loaded library whose url matches binds the import while the root loads. Nothing waits, and
    // no request is filed.
    EXPECT_FALSE(player.rootMovie().importWait.waiting());
    EXPECT_TRUE(player.libraryRequests.empty());
    EXPECT_NE(test::atDepth(player, 2), nullptr);
}

TEST(Levels, AVersionFiveMovieBindsOnlyFromVersionFiveSources) {
    for (int sourceVersion : {5, 6}) {
        test::ModelPlayer player;
        MovieStream* library = player.newLibrary(0);
        library->url = "lib.vxb";
        load(*library, libraryMovie(sourceVersion));
        player.rootMovie().url = "main.vxb";
        load(player.rootMovie(), importingMovie(5));
        EXPECT_FALSE(player.rootMovie().importWait.waiting()) << sourceVersion;
        // A version 5 importer binds only from a version 5 source. With a version 6 source the
        // wait still ends, but id 10 stays unbound.
        EXPECT_EQ(findCharacter(player.rootMovie(), 10) != nullptr, sourceVersion == 5) << sourceVersion;
        // Version 5 movies queue no init actions of their sources.
        EXPECT_EQ(player.displayList.queues[QueueKind::Init].count, 0);
    }
}

TEST(Levels, AnImportThatNeverArrivesKeepsTheMovieWaiting) {
    test::ModelPlayer player;
    load(player.rootMovie(), importingMovie(6));
    MovieStream* library = player.newLibrary(0);
    std::vector<uint8_t> bytes = libraryMovie(6);
    library->pushBytes(bytes.data(), bytes.size() / 2);  // stops arriving halfway
    library->processArrived();
    // After twenty ticks the root still waits, its currentFrame stays -1 (frame 0 was never
    // entered), and no quit is requested. A source that stalls is not treated as an error.
    ticks(player, 20);
    EXPECT_TRUE(player.rootMovie().importWait.waiting());
    EXPECT_EQ(player.rootMovie().currentFrame, -1);
    EXPECT_FALSE(player.quitRequested);
}

TEST(Levels, UnloadingASourceLevelTakesItsInstancesAndAliasesAlong) {
    test::ModelPlayer player;
    load(player.rootMovie(), oneShapeMovie(6, 0));
    // Level 1 exports as its timeline reaches the definitions.
    MovieStream* source = player.getLevel(1);
    source->url = "lib.vxb";
    TagList sprite;
    sprite.showFrame();
    MovieBuilder lib(6);
    defineShape(lib, 1);
    lib.sprite(2, sprite);
    test::exportAssets(lib, {{1, "box"}, {2, "clip"}});
    lib.showFrame();
    load(*source, lib.build());
    // One tick runs level 1's frame 0. Its exports then exist when level 2 imports lib.vxb, which
    // matches level 1's url.
    ticks(player, 1);
    MovieStream* importer = player.getLevel(2);
    load(*importer, importingMovie(6));
    ticks(player, 1);
    EXPECT_EQ(tree(player),
              "0 65534 98 - 65536 0 0 65536 0 0\n"
              "  1 1 0 - 65536 0 0 65536 0 0\n"
              "1 65534 98 - 65536 0 0 65536 0 0\n"
              "2 65534 98 - 65536 0 0 65536 0 0\n"
              "  1 1 0 - 65536 0 0 65536 0 0\n"
              "  2 2 6 instance1 65536 0 0 65536 0 0\n"
              "frame: 1\n");
    ASSERT_NE(importer->dictionary.findOwn(11), nullptr);

    // Unloading the source level also empties level 2. Both the box at depth 1 and the clip at
    // depth 2 go, and so do aliases 10 and 11 and the importedFrom record.
    player.unloadLevel(1);
    EXPECT_EQ(tree(player),
              "0 65534 98 - 65536 0 0 65536 0 0\n"
              "  1 1 0 - 65536 0 0 65536 0 0\n"
              "2 65534 98 - 65536 0 0 65536 0 0\n"
              "frame: 1\n");
    EXPECT_EQ(importer->dictionary.findOwn(10), nullptr);
    EXPECT_EQ(importer->dictionary.findOwn(11), nullptr);
    EXPECT_TRUE(importer->dictionary.importedFrom.empty());
    EXPECT_EQ(player.firstThread(), importer);  // the imported clip's timeline went too
    // Three more ticks run the importer with its aliases gone. The test passes if they complete.
    ticks(player, 3);
}

}  // namespace
}  // namespace vexa
