// CPU per frame of the drawing layer rendering a two-deck zoom-waveform
// picture of 1134 x 436 pixels (two lanes of 218) in the shape the waveform
// drawing gives it in its mixed-colour mode: per pixel column and lane one
// line in the column's colour and two end lines shading from half-transparent
// black to transparent white, 46 beat-grid lines, 92 marker triangles and 16
// text labels at whole pixels. The geometry is filled once; each frame clears
// the drawable and renders every drawer (what a paused view does on request).
//
// Reported per frame: mean and 99th percentile in milliseconds, over the
// frames of the run. Parts alone (columns, end gradients, labels) show where
// the time goes; the scaled-label forms draw the labels at 0.8 and a quarter
// pixel off, through the general image transform.

#include "Source/Platform/Render/MetalView.h"
#include "Source/Platform/UI/Font.h"
#include "Source/Platform/UI/Screen.h"

#include "bench/FrameTimes.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
constexpr int kWidth = 1134, kHeight = 436, kLanes = 2;

enum Parts { columns = 1, ends = 2, grid = 4, markers = 8, labels = 16, everything = 31, scaledLabels = 32 };

struct Frame : render::DrawerDelegate
{
    explicit Frame (int parts) : parts (parts)
    {
        ui::Screen::setMain ({ 0, 0, (double) kWidth, (double) kHeight }, 1.0);
        view = std::make_shared<render::MetalView> (ui::Rect (0, 0, kWidth, kHeight));
        view->setPaused (true);
        view->setDrawerDelegate (this);
        const render::DrawColor background { 0, 0, 0, 255 };
        view->setDrawerBackgroundColor (&background);
        host.addSubview (view); // builds the pipeline, which calls initializeTextureAndDrawer
    }

    ~Frame() override { view->releaseDrawerDelegate (this); }

    void initializeTextureAndDrawer() override
    {
        const int lines = view->createLineDrawer();
        const int fills = view->createFillDrawer();
        const int quads = view->createTextureDrawer();
        const float laneHeight = (float) kHeight / kLanes;
        const render::DrawColor shade { 0, 0, 0, 127 }, clear { 255, 255, 255, 0 }, gridColour { 90, 90, 100, 255 };
        const render::DrawColor marker { 255, 128, 0, 255 };

        for (int lane = 0; lane < kLanes; ++lane)
        {
            const float centre = laneHeight * ((float) lane + 0.5f);
            for (int x = 0; x < kWidth; ++x)
            {
                const float level = 0.2f + 0.75f * std::abs (std::sin ((float) x * 0.021f + (float) lane) * std::cos ((float) x * 0.0037f));
                const float half = level * laneHeight * 0.5f;
                const float top = centre - half, length = 2.0f * half;
                const render::DrawColor colour { 40 + (x * 7) % 200, 120 + (x * 3) % 120, 255 - (x % 90), 255 };
                if ((parts & columns) != 0)
                    view->drawLine (lines, (float) x, top, (float) x, top + length, &colour);
                if ((parts & ends) != 0)
                {
                    view->drawLine (lines, (float) x, top, &shade, (float) x, top + length / 4.0f, &clear);
                    view->drawLine (lines, (float) x, top + length * 0.75f, &clear, (float) x, top + length, &shade);
                }
            }
        }
        if ((parts & grid) != 0)
            for (int i = 0; i < 46; ++i)
            {
                const float x = (float) (i * kWidth / 46);
                view->drawLine (lines, x, (float) (i % 2) * laneHeight, x, (float) (i % 2 + 1) * laneHeight, &gridColour);
            }
        if ((parts & markers) != 0)
            for (int i = 0; i < 92; ++i)
            {
                const float x = 10.0f + (float) i * 12.0f, y = (float) (i % 2) * ((float) kHeight - 8.0f);
                view->drawTriangle (fills, x - 5.0f, y, x + 5.0f, y, x, y + 8.0f, &marker);
            }
        if ((parts & labels) != 0)
        {
            const auto font = *ui::Font::named ("HelveticaNeue-Bold", 11.0);
            for (int i = 0; i < 16; ++i)
            {
                const int id = view->createTexture (juce::String (i + 1) + ".1", { font, juce::Colours::white });
                // Scaled labels go through the general image transform.
                if ((parts & scaledLabels) != 0)
                    view->drawTexture (quads, id, (float) (8 + i * 70) + 0.25f, (float) ((i % 2) * 218 + 4), 0.8f, 0.8f);
                else
                    view->drawTexture (quads, id, (float) (8 + i * 70), (float) ((i % 2) * 218 + 4));
            }
        }
    }
    void finalizeTextureAndDrawer() override {}

    int parts;
    ui::View host;
    std::shared_ptr<render::MetalView> view;
};

void renderFrames (benchmark::State& state, int parts)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Frame frame (parts);
    std::vector<double> ms;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        frame.view->doDrawCurrent();
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }
    benchsupport::reportFrameTimes (state, ms);
}

void ModeOneFrame (benchmark::State& state) { renderFrames (state, everything); }
void ColumnsOnly (benchmark::State& state) { renderFrames (state, columns); }
void EndGradientsOnly (benchmark::State& state) { renderFrames (state, ends); }
void LabelsOnly (benchmark::State& state) { renderFrames (state, labels); }
void ModeOneFrameScaledLabels (benchmark::State& state) { renderFrames (state, everything | scaledLabels); }
void ScaledLabelsOnly (benchmark::State& state) { renderFrames (state, labels | scaledLabels); }
} // namespace

BENCHMARK (ModeOneFrame)->Unit (benchmark::kMillisecond)->Iterations (200);
BENCHMARK (ColumnsOnly)->Unit (benchmark::kMillisecond)->Iterations (200);
BENCHMARK (EndGradientsOnly)->Unit (benchmark::kMillisecond)->Iterations (200);
BENCHMARK (LabelsOnly)->Unit (benchmark::kMillisecond)->Iterations (200);
BENCHMARK (ModeOneFrameScaledLabels)->Unit (benchmark::kMillisecond)->Iterations (200);
BENCHMARK (ScaledLabelsOnly)->Unit (benchmark::kMillisecond)->Iterations (200);

BENCHMARK_MAIN();
