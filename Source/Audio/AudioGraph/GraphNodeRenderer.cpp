#include "GraphNodeRenderer.h"

#include <algorithm>
#include <map>

namespace vqxfrm
{

using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;

struct GraphNodeRenderer::Plan
{
    enum class Kind
    {
        process,
        graphInput,
        graphOutput
    };

    // One input channel of a step: the scratch channels summed into it.
    struct Feed
    {
        int channel = 0;
        int firstSource = 0;
        int numSources = 0;
        // The channel is the first source's memory (see build): nothing to copy.
        bool onFirstSource = false;
    };

    struct Step
    {
        juce::AudioProcessorGraph::Node::Ptr node; // keeps the node alive while the plan may render it
        juce::AudioProcessor* processor = nullptr;
        ChannelProcessor* direct = nullptr;
        Kind kind = Kind::process;
        int numInputs = 0, numOutputs = 0, numChannels = 0;
        int firstChannel = 0; // of the step's run in the scratch buffer
        // Channels the step may write: all of them, or only the outputs when
        // the channels past them may be other steps' memory.
        int numWritable = 0;
        int firstFeed = 0, numFeeds = 0;
    };

    int blockSize = 0;
    std::vector<Step> steps;
    std::vector<Feed> feeds;
    std::vector<int> sources; // scratch channels
    juce::AudioBuffer<float> scratch;
    std::vector<float*> pointers; // one per scratch channel, and one more
    juce::MidiBuffer midi;
    int outputStep = -1;
};

GraphNodeRenderer::GraphNodeRenderer() = default;

GraphNodeRenderer::~GraphNodeRenderer()
{
    reset();
}

void GraphNodeRenderer::reset()
{
    delete active;
    active = nullptr;
    delete pending.exchange (nullptr, std::memory_order_acquire);
    delete retired.exchange (nullptr, std::memory_order_acquire);
    plannedNodes.store (0, std::memory_order_relaxed);
}

void GraphNodeRenderer::build (juce::AudioProcessorGraph& graph, int blockSize)
{
    auto plan = std::make_unique<Plan>();
    plan->blockSize = std::max (1, blockSize);

    // Audio connections by destination node.
    using NodeID = juce::AudioProcessorGraph::NodeID;
    std::map<NodeID, std::vector<juce::AudioProcessorGraph::Connection>> into;
    for (const auto& connection : graph.getConnections())
        if (! connection.source.isMIDI() && ! connection.destination.isMIDI())
            into[connection.destination.nodeID].push_back (connection);

    // Dependency order; among nodes that are ready, the graph's own order.
    std::vector<juce::AudioProcessorGraph::Node*> remaining;
    for (auto* node : graph.getNodes())
        remaining.push_back (node);
    std::map<NodeID, int> stepOf;
    std::vector<juce::AudioProcessorGraph::Node*> order;
    while (! remaining.empty())
    {
        auto ready = std::find_if (remaining.begin(), remaining.end(), [&] (auto* node) {
            for (const auto& connection : into[node->nodeID])
                if (connection.source.nodeID != node->nodeID && ! stepOf.contains (connection.source.nodeID)
                    && graph.getNodeForId (connection.source.nodeID) != nullptr)
                    return false;
            return true;
        });
        // A loop (which the graph refuses to wire) would leave no node
        // ready: the first one goes next and hears silence from later ones.
        if (ready == remaining.end())
            ready = remaining.begin();
        stepOf[(*ready)->nodeID] = int (order.size());
        order.push_back (*ready);
        remaining.erase (ready);
    }

    int channels = 0;
    for (auto* node : order)
    {
        Plan::Step step;
        step.node = node;
        step.processor = node->getProcessor();
        step.direct = dynamic_cast<ChannelProcessor*> (step.processor);
        step.numInputs = step.processor->getTotalNumInputChannels();
        step.numOutputs = step.processor->getTotalNumOutputChannels();
        if (auto* io = dynamic_cast<IO*> (step.processor))
        {
            if (io->getType() == IO::audioInputNode)
            {
                step.kind = Plan::Kind::graphInput;
                step.numInputs = 0;
                step.numOutputs = graph.getTotalNumInputChannels();
            }
            else if (io->getType() == IO::audioOutputNode)
            {
                step.kind = Plan::Kind::graphOutput;
                step.numInputs = graph.getTotalNumOutputChannels();
                step.numOutputs = 0;
                plan->outputStep = int (plan->steps.size());
            }
            else
                step.numInputs = step.numOutputs = 0; // MIDI
        }
        step.numChannels = std::max (step.numInputs, step.numOutputs);
        step.numWritable = step.direct != nullptr && step.direct->writesOutputChannelsOnly() ? step.numOutputs
                                                                                              : step.numChannels;
        step.firstChannel = channels;
        channels += step.numChannels;
        plan->steps.push_back (step);
    }

    for (std::size_t s = 0; s < plan->steps.size(); ++s)
    {
        auto& step = plan->steps[s];
        step.firstFeed = int (plan->feeds.size());
        step.numFeeds = step.numInputs;
        for (int c = 0; c < step.numInputs; ++c)
        {
            Plan::Feed feed;
            feed.channel = step.firstChannel + c;
            feed.firstSource = int (plan->sources.size());
            for (const auto& connection : into[step.node->nodeID])
            {
                if (connection.destination.channelIndex != c)
                    continue;
                const auto from = stepOf.find (connection.source.nodeID);
                if (from == stepOf.end() || std::size_t (from->second) >= s)
                    continue;
                const auto& source = plan->steps[std::size_t (from->second)];
                if (connection.source.channelIndex < 0 || connection.source.channelIndex >= source.numOutputs)
                    continue;
                plan->sources.push_back (source.firstChannel + connection.source.channelIndex);
            }
            feed.numSources = int (plan->sources.size()) - feed.firstSource;
            plan->feeds.push_back (feed);
        }
    }

    plan->scratch.setSize (std::max (1, channels), plan->blockSize);
    plan->scratch.clear();
    plan->pointers.assign (std::size_t (channels) + 1, nullptr);
    for (int c = 0; c < channels; ++c)
        plan->pointers[std::size_t (c)] = plan->scratch.getWritePointer (c);

    // A feed whose first source channel no other feed reads takes that
    // channel's memory as its own instead of a copy of it: the source's
    // samples are read by nothing else, the node after it works on them in
    // place, and the source's run is written afresh (by its own feeds, clears
    // and processing) before it is used again in the next piece. The values
    // are those of the copy, bit for bit; only the memory moved. Feeds come
    // in step order and their sources from earlier steps, so a source that
    // is itself on another channel's memory is resolved already.
    std::vector<int> readers (std::size_t (channels), 0);
    for (const int source : plan->sources)
        ++readers[std::size_t (source)];
    for (auto& feed : plan->feeds)
    {
        if (feed.numSources == 0)
            continue;
        const int first = plan->sources[std::size_t (feed.firstSource)];
        if (readers[std::size_t (first)] != 1)
            continue;
        plan->pointers[std::size_t (feed.channel)] = plan->pointers[std::size_t (first)];
        feed.onFirstSource = true;
    }

    // An input past the outputs of a step that only reads it, with a single
    // source, is that source's memory whatever else reads the source: no
    // step writes the source between its own render and the next piece's.
    // Such an input is never itself a source (sources are output channels),
    // so no other feed rests on it.
    for (const auto& step : plan->steps)
        for (int f = step.numWritable; f < step.numFeeds; ++f)
        {
            auto& feed = plan->feeds[std::size_t (step.firstFeed + f)];
            if (feed.numSources != 1 || feed.onFirstSource)
                continue;
            const int source = plan->sources[std::size_t (feed.firstSource)];
            plan->pointers[std::size_t (feed.channel)] = plan->pointers[std::size_t (source)];
            feed.onFirstSource = true;
        }
    plan->midi.ensureSize (256);

    plannedNodes.store (int (plan->steps.size()), std::memory_order_relaxed);
    delete retired.exchange (nullptr, std::memory_order_acquire);
    delete pending.exchange (plan.release(), std::memory_order_acq_rel);
}

int GraphNodeRenderer::getNumPlannedNodes() const noexcept
{
    return plannedNodes.load (std::memory_order_relaxed);
}

void GraphNodeRenderer::takePendingPlan() noexcept
{
    // A newer plan is taken only once the message thread has freed the one
    // handed back before, so a plan is never handed back over another.
    if (retired.load (std::memory_order_acquire) == nullptr)
        if (auto* next = pending.exchange (nullptr, std::memory_order_acq_rel))
        {
            retired.store (active, std::memory_order_release);
            active = next;
        }
}

bool GraphNodeRenderer::rendersInOnePiece (int numSamples) noexcept
{
    takePendingPlan();
    return active != nullptr && numSamples > 0 && numSamples <= active->blockSize;
}

bool GraphNodeRenderer::rendersEveryNodeItself() const noexcept
{
    if (active == nullptr)
        return false;
    for (const auto& step : active->steps)
        if (step.processor != nullptr && (step.processor->isSuspended() || (step.node != nullptr && step.node->isBypassed())))
            return false;
    return true;
}

void GraphNodeRenderer::render (juce::AudioBuffer<float>& buffer) noexcept
{
    takePendingPlan();

    const int numSamples = buffer.getNumSamples();
    if (active == nullptr)
    {
        buffer.clear();
        return;
    }
    for (int done = 0; done < numSamples; done += active->blockSize)
        renderPiece (*active, buffer, done, std::min (active->blockSize, numSamples - done));
}

void GraphNodeRenderer::renderPiece (Plan& plan, juce::AudioBuffer<float>& buffer, int offset, int count) noexcept
{
    float* const* const all = plan.pointers.data();
    for (auto& step : plan.steps)
    {
        float* const* const channels = all + step.firstChannel;
        if (step.kind == Plan::Kind::graphInput)
        {
            for (int c = 0; c < step.numChannels; ++c)
                if (c < buffer.getNumChannels())
                    juce::FloatVectorOperations::copy (channels[c], buffer.getReadPointer (c, offset), count);
                else
                    juce::FloatVectorOperations::clear (channels[c], count);
            continue;
        }

        for (int f = 0; f < step.numFeeds; ++f)
        {
            const auto& feed = plan.feeds[std::size_t (step.firstFeed + f)];
            float* const into = all[feed.channel];
            if (feed.numSources == 0)
            {
                juce::FloatVectorOperations::clear (into, count);
                continue;
            }
            const int* source = plan.sources.data() + feed.firstSource;
            if (! feed.onFirstSource)
                juce::FloatVectorOperations::copy (into, all[source[0]], count);
            for (int k = 1; k < feed.numSources; ++k)
                juce::FloatVectorOperations::add (into, all[source[k]], count);
        }
        for (int c = step.numInputs; c < step.numChannels; ++c)
            juce::FloatVectorOperations::clear (channels[c], count);

        if (step.kind == Plan::Kind::graphOutput)
            continue;
        if (step.processor->isSuspended())
        {
            // Only the outputs are read after the step.
            for (int c = 0; c < step.numWritable; ++c)
                juce::FloatVectorOperations::clear (channels[c], count);
            continue;
        }
        if (step.direct != nullptr)
        {
            step.direct->processChannels (channels, step.numChannels, count);
            continue;
        }
        juce::AudioBuffer<float> view (channels, step.numChannels, count);
        if (step.node->isBypassed() && step.processor->getBypassParameter() == nullptr)
            step.processor->processBlockBypassed (view, plan.midi);
        else
            step.processor->processBlock (view, plan.midi);
        plan.midi.clear();
    }

    const int outputs = plan.outputStep >= 0 ? plan.steps[std::size_t (plan.outputStep)].numChannels : 0;
    const int first = plan.outputStep >= 0 ? plan.steps[std::size_t (plan.outputStep)].firstChannel : 0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        if (c < outputs)
            juce::FloatVectorOperations::copy (buffer.getWritePointer (c, offset), all[first + c], count);
        else
            juce::FloatVectorOperations::clear (buffer.getWritePointer (c, offset), count);
}

} // namespace vqxfrm
