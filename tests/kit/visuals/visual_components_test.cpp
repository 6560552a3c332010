// Colour, texture strip, camera texture and sound variant components.
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "kit/behaviours/camera_texture_visual.h"
#include "kit/behaviours/material_offset_animator.h"
#include "kit/behaviours/object_color_visual.h"
#include "kit/behaviours/object_overall_audio.h"
#include "support/harness.h"

namespace peel {
namespace {

// The colour is neither white nor black, so a test can tell an untouched material from one the
// component has written.
std::shared_ptr<Material> named(const char* name) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->setColor({0.2f, 0.3f, 0.4f, 1});
    return m;
}

TEST(ObjectColorVisual, DefaultsTurnTheOwnMaterialWhiteWithoutEmission) {
    test::Harness h;
    auto shared = named("Paint");
    GameObject& a = h.scene().createObject("A");
    auto& ra = a.addComponent<MeshRenderer>();
    ra.setSharedMaterial(shared);
    a.addComponent<ObjectColorVisual>();
    // A second user of the same material: if the component wrote to the shared object instead of
    // the first renderer's own instance, this one would change too.
    GameObject& b = h.scene().createObject("B");
    auto& rb = b.addComponent<MeshRenderer>();
    rb.setSharedMaterial(shared);
    h.step();
    EXPECT_EQ(ra.material()->color(), Color(1, 1, 1, 1));
    EXPECT_EQ(ra.material()->getColor("_EmissionColor"), Color(0, 0, 0, 0));
    // The shared material and the other renderer keep their colour.
    EXPECT_EQ(shared->color(), Color(0.2f, 0.3f, 0.4f, 1));
    EXPECT_EQ(rb.sharedMaterial(), shared);
}

TEST(ObjectColorVisual, EmissionIsScaledOnAllChannelsAndFollowsTheFieldsEveryFrame) {
    test::Harness h;
    GameObject& a = h.scene().createObject("A");
    auto& r = a.addComponent<MeshRenderer>();
    r.setSharedMaterials({named("Base"), named("Glow")});
    auto& v = a.addComponent<ObjectColorVisual>();
    // Slots count from 0, so this is "Glow"; "Base" must not even be instanced.
    v.MaterialSlot = 1;
    v.AlbedoColor = {0, 0.5f, 1, 1};
    v.EmissionColor = {1, 0.5f, 0.25f, 1};
    v.EmissionPower = 0.5f;
    h.step();
    auto glow = r.materialAt(1);
    EXPECT_EQ(glow->name, "Glow (Instance)");
    EXPECT_EQ(glow->color(), Color(0, 0.5f, 1, 1));
    // Power 0.5 multiplies alpha as well: (1, 0.5, 0.25, 1) becomes (0.5, 0.25, 0.125, 0.5).
    EXPECT_EQ(glow->getColor("_EmissionColor"), Color(0.5f, 0.25f, 0.125f, 0.5f));
    EXPECT_FALSE(r.isInstance(0));
    // glow still points to the instance from the first step, so the next check also shows that the
    // same instance is updated and not replaced.
    v.EmissionPower = 1;
    h.step();
    EXPECT_EQ(glow->getColor("_EmissionColor"), Color(1, 0.5f, 0.25f, 1));
}

TEST(ObjectColorVisual, OnALineSetsBothEndColoursAndNothingElse) {
    test::Harness h;
    GameObject& a = h.scene().createObject("Line");
    auto& line = a.addComponent<LineRenderer>();
    line.setSharedMaterial(named("Line"));
    auto& v = a.addComponent<ObjectColorVisual>();
    v.AlbedoColor = {1, 0, 0, 0.5f};
    // Emission is switched on to show that a line ignores it: the colours go into the renderer's
    // own fields and its material is never instanced.
    v.EmissionPower = 1;
    h.step();
    EXPECT_EQ(line.startColor, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(line.endColor, Color(1, 0, 0, 0.5f));
    EXPECT_FALSE(line.isInstance(0));
}

// Two steps of 0.05 s make one strip frame of 0.1 s. With scaled time they would count as only
// 0.025 s and the offsets would lag behind.
TEST(MaterialOffsetAnimator, StepsThroughTheStripInRealTimeAndPausesWhileDisabled) {
    test::Harness h(0.05f);
    h.time().timeScale = 0.25f; // slow motion does not slow the strip
    GameObject& a = h.scene().createObject("Strip");
    auto& r = a.addComponent<MeshRenderer>();
    r.setSharedMaterial(named("Strip"));
    auto& anim = a.addComponent<MaterialOffsetAnimator>();
    auto offset = [&] { return r.material()->getTextureOffset("_MainTex"); };
    // Defaults: five frames, 0.1 s each, along the vertical axis.
    const float expected[] = {0, 0.2f, 0.4f, 0.6f, 0.8f, 0, 0.2f};
    // The offset is read before stepping, so the first value is the one set on creation. Each
    // frame moves it by 1/5, and the sixth reading is back at 0.
    for (float e : expected) {
        EXPECT_FLOAT_EQ(offset().x, 0);
        EXPECT_NEAR(offset().y, e, 1e-6f);
        h.step(2);
    }
    // Seven rounds advanced seven frames, and 7 mod 5 = 2, which is offset 0.4.
    EXPECT_EQ(anim.frame(), 2);
    anim.setEnabled(false);
    h.step(10);
    EXPECT_NEAR(offset().y, 0.4f, 1e-6f); // shown at the last step before the disable
    anim.setEnabled(true);
    EXPECT_NEAR(offset().y, 0.4f, 1e-6f); // the frame reached before the disable
    h.step(3);                            // 0.15 s: one frame on
    EXPECT_NEAR(offset().y, 0.6f, 1e-6f);
    EXPECT_FALSE(r.sharedMaterials.empty());
    EXPECT_EQ(r.material()->name, "Strip (Instance)");
}

TEST(MaterialOffsetAnimator, HorizontalStripOfFourFrames) {
    test::Harness h(0.1f);
    GameObject& a = h.scene().createObject("Strip");
    auto& r = a.addComponent<MeshRenderer>();
    auto& anim = a.addComponent<MaterialOffsetAnimator>();
    // Frames and Axis change while the component is off, so both are in place when it is enabled.
    // One step of 0.1 s then moves x by 1/4.
    anim.setEnabled(false);
    anim.Frames = 4;
    anim.Axis = MaterialOffsetAnimator::OffsetAxis::X;
    anim.setEnabled(true);
    h.step();
    // No material was assigned to this renderer, so the test also depends on material() giving one
    // to write to.
    EXPECT_NEAR(r.material()->getTextureOffset("_MainTex").x, 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(r.material()->getTextureOffset("_MainTex").y, 0);
}

TEST(CameraTextureVisual, RendersTheCameraIntoATextureShownByTheTarget) {
    test::Harness h;
    GameObject& screen = h.scene().createObject("Screen");
    auto& r = screen.addComponent<MeshRenderer>();
    auto shared = named("Screen");
    r.setSharedMaterial(shared);
    GameObject& camGo = h.scene().createObject("Cam");
    auto& cam = camGo.addComponent<Camera>();
    auto& v = camGo.addComponent<CameraTextureVisual>();
    // The target is on another object than the camera, so it has to be named; the camera itself is
    // found on the component's own object.
    v.TargetRenderer = Ref<Renderer>(&r);
    h.step();
    auto t = v.renderTexture();
    ASSERT_TRUE(t);
    // The test sets no size, so these are the component's defaults.
    EXPECT_EQ(t->width(), 256);
    EXPECT_EQ(t->height(), 256);
    EXPECT_EQ(t->depth(), 16);
    EXPECT_TRUE(t->isCreated());
    // The camera draws into the very texture the screen shows, compared here by pointer. The
    // shared material stays without a texture because only the renderer's instance receives it.
    EXPECT_EQ(cam.targetTexture, t);
    EXPECT_EQ(r.material()->mainTexture(), t);
    EXPECT_EQ(shared->mainTexture(), nullptr);
}

TEST(CameraTextureVisual, ResolutionIsTruncated) {
    test::Harness h;
    GameObject& camGo = h.scene().createObject("Cam");
    camGo.addComponent<Camera>();
    auto& v = camGo.addComponent<CameraTextureVisual>();
    // Fractions are cut off, so 320.9 gives 320 and not 321. No target renderer is set, and the
    // texture is created all the same.
    v.Resolution = {320.9f, 180.2f};
    h.step();
    EXPECT_EQ(v.renderTexture()->width(), 320);
    EXPECT_EQ(v.renderTexture()->height(), 180);
}

class ObjectOverallAudioTest : public ::testing::Test {
protected:
    // Audio is installed before a test creates its speaker, with silent output so that no sound
    // device is needed.
    void SetUp() override { installAudio(h.engine(), {.silent = true}); }
    // Each clip lasts 44100 / 44100 = 1 s. The audio tests step no frame, so every sound they
    // start is still counted as playing when they look.
    static ObjectOverallAudio::SoundVariant variant(int clips) {
        ObjectOverallAudio::SoundVariant v;
        for (int i = 0; i < clips; ++i)
            v.clips.push_back(AudioClip::create("clip" + std::to_string(i), 44100, 1, 44100));
        return v;
    }
    test::Harness h;
};

TEST_F(ObjectOverallAudioTest, PitchFollowsTheTimeScaleAndSoundsOverlap) {
    GameObject& go = h.scene().createObject("Speaker");
    auto& audio = go.addComponent<ObjectOverallAudio>();
    audio.SoundVariants = {variant(1), variant(3)};
    // The test never adds a source; the component must have brought its own.
    auto* source = go.getComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    h.time().timeScale = 0.5f;
    // The pitch is taken from the time scale when a sound starts. One call plays a single clip,
    // even from a variant with three, so the two calls here leave two sounds, and the second does
    // not cut off the first.
    audio.PlaySound(1);
    EXPECT_FLOAT_EQ(source->pitch, 0.5f);
    h.time().timeScale = 1;
    audio.PlaySound(0);
    EXPECT_FLOAT_EQ(source->pitch, 1);
    EXPECT_EQ(source->oneShotsPlaying(), 2);
}

TEST_F(ObjectOverallAudioTest, PlayOnAwakePlaysVariantZeroAndBadIndicesChangeNothing) {
    GameObject& go = h.scene().createObject("Speaker");
    // Inactive while the fields are set, because PlayOnAwake and the variants are read when
    // activation runs the creation hook. The first sound is therefore counted without a step.
    go.setActive(false);
    auto& audio = go.addComponent<ObjectOverallAudio>();
    audio.PlayOnAwake = true;
    audio.SoundVariants = {variant(2), variant(0)};
    go.setActive(true);
    auto* source = go.getComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->oneShotsPlaying(), 1);
    // Past the end, negative and empty: each is refused with a warning of its own, hence three,
    // and the sound already playing goes on.
    audio.PlaySound(5);
    audio.PlaySound(-1);
    audio.PlaySound(1); // a variant without clips
    EXPECT_EQ(source->oneShotsPlaying(), 1);
    EXPECT_EQ(h.log().count(LogLevel::Warning), 3);
}

} // namespace
} // namespace peel
