/*
 * Hosts one LV2 plug-in through lilv and benchmarks it on music. The constructor does the setup in
 * a fixed order: URID map, lilv world, feature check, port buffers, instance, port connections,
 * activation. A failure on the way leaves `instance` null and the reason in `failure`, so callers
 * ask isReady() before run(). After that, run() only renews the atom headers and processes one
 * block in the buffers already connected. runLv2() builds one or two such peers and passes
 * timeIterations() a fill step and a run step.
 */
#include "Lv2Peer.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>

#include <cmath>
#include <cstring>

namespace fxbench
{

namespace
{
constexpr size_t kLv2AtomBufferBytes = 8192;

// Frees a lilv node when the scope ends.
struct Lv2NodeHolder
{
    LilvNode* node;
    explicit Lv2NodeHolder (LilvNode* n) : node (n) {}
    ~Lv2NodeHolder() { lilv_node_free (node); }
    Lv2NodeHolder (const Lv2NodeHolder&) = delete;
    Lv2NodeHolder& operator= (const Lv2NodeHolder&) = delete;
};
} // namespace

Lv2Peer::Lv2Peer (const std::string& uri, double sampleRate, int blockSize,
                  const std::map<std::string, float>& controlValues)
    : frames (blockSize)
{
    // The plug-in calls back through this handle, so the map must keep pointing at a live Lv2Peer
    // that stays at its address.
    uridMap.handle = this;
    uridMap.map = &Lv2Peer::mapUri;
    uridFeature.URI = LV2_URID__map;
    uridFeature.data = &uridMap;
    // These take the first two ids, 1 and 2, from the same table the plug-in will use, so both
    // sides agree on the atom types.
    sequenceType = idOf (LV2_ATOM__Sequence);
    chunkType = idOf (LV2_ATOM__Chunk);

    world = lilv_world_new();
    lilv_world_load_all (world);
    const Lv2NodeHolder uriNode (lilv_new_uri (world, uri.c_str()));
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode.node);
    if (plugin == nullptr)
    {
        // Returning instead of throwing completes the object, so the destructor still runs and
        // frees the world.
        failure = uri + " is not installed";
        return;
    }

    // The caller owns this collection. Each URI is copied into a string before the collection is
    // freed, and with several unsupported features the message names the last one.
    LilvNodes* required = lilv_plugin_get_required_features (plugin);
    LILV_FOREACH (nodes, i, required)
    {
        const std::string feature = lilv_node_as_uri (lilv_nodes_get (required, i));
        if (feature != LV2_URID__map)
            failure = uri + " needs the host feature " + feature;
    }
    lilv_nodes_free (required);
    if (! failure.empty() || ! preparePorts (plugin, controlValues))
        return;

    // LV2 wants the list to end in a null pointer. The map and its feature are members because the
    // plug-in may go on mapping URIs after it is instantiated.
    const LV2_Feature* features[] = { &uridFeature, nullptr };
    instance = lilv_plugin_instantiate (plugin, sampleRate, features);
    if (instance == nullptr)
    {
        failure = uri + " did not instantiate";
        return;
    }
    // Port numbers index portBuffers directly. A null entry leaves an optional port unconnected,
    // which LV2 allows for ports marked connectionOptional.
    for (uint32_t p = 0; p < (uint32_t) portBuffers.size(); ++p)
        lilv_instance_connect_port (instance, p, portBuffers[p]);
    resetAtomBuffers();
    lilv_instance_activate (instance);
}

Lv2Peer::~Lv2Peer()
{
    // The instance is null after a failed setup. Otherwise it is deactivated, then freed, and both
    // happen before the world it was made from goes away.
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
    if (world != nullptr)
        lilv_world_free (world);
}

// Needs `world` and must finish before the constructor connects anything. On false, `failure`
// holds the reason and portBuffers is left empty.
bool Lv2Peer::preparePorts (const LilvPlugin* plugin, const std::map<std::string, float>& controlValues)
{
    const uint32_t ports = lilv_plugin_get_num_ports (plugin);
    std::vector<float> minimum (ports), maximum (ports), defaults (ports);
    // lilv writes NaN where a port states no such value, hence the isnan tests when a control
    // input falls back from default to minimum to 0.
    lilv_plugin_get_port_ranges_float (plugin, minimum.data(), maximum.data(), defaults.data());
    // Sized once for all ports, so a control's slot is its port index and the addresses taken
    // below stay valid.
    controls.assign (ports, 0.0f);

    const Lv2NodeHolder audioClass (lilv_new_uri (world, LV2_CORE__AudioPort));
    const Lv2NodeHolder controlClass (lilv_new_uri (world, LV2_CORE__ControlPort));
    const Lv2NodeHolder atomClass (lilv_new_uri (world, LV2_ATOM__AtomPort));
    const Lv2NodeHolder inputClass (lilv_new_uri (world, LV2_CORE__InputPort));
    const Lv2NodeHolder optional (lilv_new_uri (world, LV2_CORE__connectionOptional));
    // Each port's buffer as (list, index), turned into pointers once every
    // list is complete; ports of other kinds (optional ones) get none.
    enum class Lv2Buffer { none, control, audioIn, audioOut, atomIn, atomOut };
    std::vector<std::pair<Lv2Buffer, size_t>> buffers (ports, { Lv2Buffer::none, 0 });
    size_t valuesUsed = 0;
    for (uint32_t p = 0; p < ports; ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
        const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
        const bool isInput = lilv_port_is_a (plugin, port, inputClass.node);
        if (lilv_port_is_a (plugin, port, controlClass.node))
        {
            buffers[p] = { Lv2Buffer::control, p };
            const auto set = controlValues.find (symbol);
            if (! isInput)
                controls[p] = 0.0f;
            else if (set != controlValues.end())
            {
                controls[p] = set->second;
                // Only control inputs whose symbol was found are counted. Given two values with
                // one misspelt or naming an output, this ends at 1 against a size of 2 and the
                // setup is refused.
                ++valuesUsed;
            }
            else
                controls[p] = ! std::isnan (defaults[p]) ? defaults[p] : ! std::isnan (minimum[p]) ? minimum[p] : 0.0f;
        }
        else if (lilv_port_is_a (plugin, port, audioClass.node))
        {
            auto& list = isInput ? audioIns : audioOuts;
            // The index is the list's size before the append. Ports ordered in, in, out get
            // audioIn 0, audioIn 1 and audioOut 0, so input (0) is the first audio input in port
            // order.
            buffers[p] = { isInput ? Lv2Buffer::audioIn : Lv2Buffer::audioOut, list.size() };
            list.emplace_back ((size_t) frames, 0.0f);
        }
        else if (lilv_port_is_a (plugin, port, atomClass.node))
        {
            auto& list = isInput ? atomIns : atomOuts;
            buffers[p] = { isInput ? Lv2Buffer::atomIn : Lv2Buffer::atomOut, list.size() };
            // 8192 / 8 gives 1024 zeroed words; using uint64_t as the element provides the
            // alignment atoms need.
            list.emplace_back (kLv2AtomBufferBytes / sizeof (uint64_t), 0);
        }
        else if (! lilv_port_has_property (plugin, port, optional.node))
        {
            failure = "port " + symbol + " is of a kind this host does not connect";
            return false;
        }
    }
    if (valuesUsed != controlValues.size())
    {
        failure = "a control value names no control input";
        return false;
    }
    portBuffers.assign (ports, nullptr);
    for (uint32_t p = 0; p < ports; ++p)
    {
        const auto [kind, index] = buffers[p];
        switch (kind)
        {
            case Lv2Buffer::control: portBuffers[p] = &controls[index]; break;
            case Lv2Buffer::audioIn: portBuffers[p] = audioIns[index].data(); break;
            case Lv2Buffer::audioOut: portBuffers[p] = audioOuts[index].data(); break;
            case Lv2Buffer::atomIn: portBuffers[p] = atomIns[index].data(); break;
            case Lv2Buffer::atomOut: portBuffers[p] = atomOuts[index].data(); break;
            case Lv2Buffer::none: break;
        }
    }
    return true;
}

void Lv2Peer::resetAtomBuffers()
{
    // Inputs: an empty event sequence. Outputs: a chunk the plug-in may
    // fill, as the atom convention asks of hosts before each run.
    for (auto& buffer : atomIns)
    {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (buffer.data());
        // An atom's size leaves out its own header, so an empty sequence counts just its 8-byte
        // body, not 0.
        sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);
        sequence->atom.type = sequenceType;
        sequence->body.unit = 0;
        sequence->body.pad = 0;
    }
    for (auto& buffer : atomOuts)
    {
        auto* atom = reinterpret_cast<LV2_Atom*> (buffer.data());
        // Offers 8192 - 8 = 8184 bytes of room. The plug-in replaces this header with that of its
        // output, so without a reset the next block would take the old output size as the
        // capacity.
        atom->size = (uint32_t) (kLv2AtomBufferBytes - sizeof (LV2_Atom));
        atom->type = chunkType;
    }
}

void Lv2Peer::run()
{
    resetAtomBuffers();
    lilv_instance_run (instance, (uint32_t) frames);
}

// Returns the position plus one, because LV2 reserves URID 0 for failure. Entries are only
// appended, so an id keeps its meaning: the third new URI gets 3, and asking again finds 3.
LV2_URID Lv2Peer::idOf (const char* uri)
{
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return (LV2_URID) (i + 1);
    uris.emplace_back (uri);
    return (LV2_URID) uris.size();
}

LV2_URID Lv2Peer::mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<Lv2Peer*> (handle)->idOf (uri);
}

void runLv2 (benchmark::State& state, std::map<std::string, Cost>& costs, const std::string& uri,
             const std::string& name, const std::map<std::string, float>& controlValues)
{
    // Held by pointer since each peer has stored its own address in its URID map and must not move
    // when the vector grows.
    std::vector<std::unique_ptr<Lv2Peer>> peers;
    peers.push_back (std::make_unique<Lv2Peer> (uri, kRate, kBlock, controlValues));
    if (! peers[0]->isReady())
    {
        state.SkipWithError (peers[0]->error().c_str());
        return;
    }
    if (peers[0]->audioInputCount() < 1 || peers[0]->audioOutputCount() < 1)
    {
        state.SkipWithError ((uri + " has no audio input or output").c_str());
        return;
    }
    // Only inputs are counted, so a plug-in with one input and two outputs is doubled as well.
    if (peers[0]->audioInputCount() < 2)
        peers.push_back (std::make_unique<Lv2Peer> (uri, kRate, kBlock, controlValues));

    const auto input = music (20.0);
    size_t cursor = 0;
    timeIterations (
        state, costs, name,
        [&] {
            // All peers and channels read from the same cursor, which moves on only after the
            // loops, so they get identical samples. The modulo wraps at the end of the music.
            // Inputs beyond the second are not written here.
            for (auto& peer : peers)
                for (int c = 0; c < std::min (2, peer->audioInputCount()); ++c)
                    for (int i = 0; i < kBlock; ++i)
                        peer->input (c)[i] = input[(cursor + (size_t) i) % input.size()];
            cursor += kBlock;
        },
        [&] {
            for (auto& peer : peers)
                peer->run();
        });
}

} // namespace fxbench
