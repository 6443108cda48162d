/*
 * Covers reading a note: using it in the world opens a canvas with the picture of the same name
 * and freezes the game, and closing it brings the game back. Opening goes through the ray and a
 * key press in one test and straight to NotesManager::Open in others. The time scale and cursor
 * are global engine state, so the tests read them from there and not from the fixture.
 */
#include <gtest/gtest.h>

#include "../game/spine_fixture.h"
#include "interaction/note.h"
#include "interaction/notes_manager.h"
#include "interaction/ui_note.h"
#include "platform/core/log.h"
#include "platform/render/outline.h"
#include "platform/ui/image.h"

namespace {

using engine::KeyCode;

struct Reading : test::Spine {
    engine::Canvas& notesCanvas = world.AddTo<engine::Canvas>(world.SpawnObject("Notes"));
    // This sits on the same object as the other managers, which the Spine base has already created
    // by the time this member is initialised.
    NotesManager& notes = world.AddTo<NotesManager>(managers);
    std::vector<engine::Image*> pictures;

    Reading() : Spine(/*instantStart=*/true) {
        notesCanvas.SetEnabled(false);
        // "Day One" appears twice on purpose, to show which duplicate wins. The index in pictures
        // matches the order in uiNotes: 0 and 2 share the name, and 1 is "Motto".
        for (const char* name : {"Day One", "Motto", "Day One"}) {
            engine::GameObject& go = world.SpawnObject(name, &notesCanvas.gameObject().transform());
            auto& image =
                world.AddTo<engine::Image>(go, [](engine::Image& i) { i.SetEnabled(false); });
            auto& ui = world.AddTo<UiNote>(go, [name](UiNote& u) { u.noteName = name; });
            notes.uiNotes.push_back(&ui);
            pictures.push_back(&image);
        }
        notes.canvas = &notesCanvas;
    }
    Note& AddNote(const std::string& noteName, float distance) {
        // Borrows the probe's place in the view ray, then replaces the Probe with a Note. The
        // object reference is taken before the Probe is destroyed.
        test::Probe& spot = AddProbe("Note " + noteName, distance);
        engine::GameObject& go = spot.gameObject();
        engine::Destroy(spot);
        world.AddTo<engine::Outline>(go, [](engine::Outline& o) { o.SetEnabled(false); });
        return world.AddTo<Note>(go, [noteName](Note& n) { n.noteName = noteName; });
    }
};

TEST(Notes, OpeningFreezesTheGameAndShowsTheFirstPictureOfThatName) {
    Reading r;
    Note& note = r.AddNote("Day One", 1.0f);
    r.world.StartScene();
    r.world.StepFrame();
    EXPECT_EQ(r.prompt.text, "Open");
    EXPECT_EQ(r.prompt.color, engine::Color::White());
    EXPECT_TRUE(note.GetComponent<engine::Outline>()->enabled());

    r.world.Press(KeyCode::Mouse0);
    r.world.StepFrame();
    EXPECT_TRUE(r.gm->_cantPause);
    EXPECT_TRUE(r.notesCanvas.enabled());
    EXPECT_TRUE(r.pictures[0]->enabled());
    EXPECT_FALSE(r.pictures[2]->enabled());  // the first of two with that name
    EXPECT_FALSE(r.controller().enabled());
    EXPECT_TRUE(engine::Cursor::visible());
    EXPECT_EQ(engine::Cursor::lockState(), engine::CursorLockMode::None);
    // Time stands still, yet StepFrame below still handles input, so a frozen game can go on
    // receiving keys.
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_FALSE(r.gm->IsPaused());  // a note is not the pause

    // The loop goes on: the pause input does nothing, a second use changes nothing visible.
    r.world.Press(KeyCode::Escape);
    r.world.Press(KeyCode::Mouse0);
    r.world.StepFrame();
    EXPECT_FALSE(r.gm->IsPaused());
    EXPECT_TRUE(r.pictures[0]->enabled());
    EXPECT_TRUE(note.GetComponent<engine::Outline>()->enabled());

    // Close is called directly here, and each state that opening changed is then checked for its
    // return.
    r.notes.Close();
    EXPECT_FALSE(r.notesCanvas.enabled());
    EXPECT_FALSE(r.pictures[0]->enabled());
    EXPECT_FALSE(r.gm->_cantPause);
    EXPECT_TRUE(r.controller().enabled());
    EXPECT_FALSE(engine::Cursor::visible());
    EXPECT_EQ(engine::Cursor::lockState(), engine::CursorLockMode::Locked);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST(Notes, CloseRestoresTheGameWhateverStateItWasIn) {
    Reading r;
    r.world.StartScene();
    // No note is open in this test. The states are set by hand to show that Close writes fixed
    // running values instead of restoring what it found: a time scale of 0 becomes 1.
    r.gm->SetPausableState(true);
    r.pm->ChangeState(false);
    engine::Time::SetTimeScale(0);
    r.notes.Close();
    EXPECT_FALSE(r.gm->_cantPause);
    EXPECT_TRUE(r.controller().enabled());
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST(Notes, CloseHidesOnlyThePictureOfTheLastOpen) {
    Reading r;
    r.world.StartScene();
    r.notes.Open("Day One");
    // Opening a second note without closing the first makes the manager remember "Motto" alone, so
    // Close disables that picture and leaves "Day One" enabled under the hidden canvas.
    r.notes.Open("Motto");
    r.notes.Close();
    EXPECT_TRUE(r.pictures[0]->enabled());  // shows again with the canvas next time
    EXPECT_FALSE(r.pictures[1]->enabled());
}

TEST(Notes, ANameWithoutAPictureWarnsAndLeavesTheGameRunning) {
    // Declared before the fixture, so it captures from the fixture's construction onwards.
    engine::LogCapture log;
    Reading r;
    r.world.StartScene();
    // The lookup fails before anything is frozen, so the canvas, controls and time scale keep
    // their running values. Otherwise the player would be stuck with no picture to close.
    r.notes.Open("Missing");
    EXPECT_TRUE(log.Contains("no picture named 'Missing'"));
    EXPECT_FALSE(r.notesCanvas.enabled());
    EXPECT_FALSE(r.gm->_cantPause);
    EXPECT_TRUE(r.controller().enabled());
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

}  // namespace
