#pragma once

#include "support/TemporaryFolder.h"

#include "tools/djmix/MixRenderer.h"
#include "tools/djmix/MixRunner.h"

#include <functional>
#include <string>
#include <vector>

namespace decktest
{

// Two decks of the engine's configuration rendered directly on the test
// thread (recorded as the audio thread), with tracks written into a
// temporary folder and commands given as mix-script lines.
class DeckRig
{
public:
    // `carrier` takes the decks' notifications from the audio thread (null:
    // the engine's own, which tests never drain).
    explicit DeckRig (int blockFrames = 512, vqxfrm::AudioThreadCallbacker* carrier = nullptr);
    ~DeckRig();

    // Writes a 16-bit stereo WAV track and returns its path.
    std::string writeSine (const std::string& name, double frequency, double seconds, double amplitude = 0.5);
    std::string writeSamples (const std::string& name, const std::vector<float>& mono);

    vqxfrm::DjPlayerUnit& deck (int index) { return renderer.getDeck (index); }
    int blockFrames() const { return block; }

    // Runs script lines (each "TIME_MS deckN COMMAND ARGS") now, between blocks.
    void command (const std::string& lines);

    // Renders `count` blocks (waiting for buffering), appending the left
    // channel to `left`; `afterBlock` sees each block index as it ends.
    void render (int count, std::vector<float>* left = nullptr,
                 const std::function<void (int)>& afterBlock = {});

    // Plays a whole script through the runner; the left channel.
    std::vector<float> runScript (const std::string& script, double lengthMs,
                                  const std::function<void (std::int64_t)>& afterBlock = {});

    vqxfrm::DirectMixRenderer& getRenderer() { return renderer; }
    vqxfrm::MixRunner& getRunner() { return runner; }

private:
    testkit::TemporaryFolder folder;
    vqxfrm::DjPlayerConfig config;
    const int block;
    vqxfrm::DirectMixRenderer renderer;
    vqxfrm::MixRunner runner;
};

} // namespace decktest
