#include "engine/reflect/event_chain.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/type_registry.h"

namespace peel {

thread_local constinit EventCall::Chain EventCall::chain_;

namespace {

using Link = EventCall::Link;

bool same(const Link& a, const Link& b) {
    if (a.method) return b.method && a.target == b.target && *a.method == *b.method;
    return !b.method && a.list == b.list;
}

// "ObjectTimerController.StartTimer on 'Timer'".
std::string describe(const Link& link) {
    if (!link.method) return "an event's listeners added at run time";
    const std::string& method = *link.method;
    const Object* object = ObjectTable::resolve(link.target);
    if (!object) {
        std::string name = ObjectTable::departedName(link.target);
        return cat(method, " on ", name.empty() ? "a destroyed object" : "'" + name + "'");
    }
    if (auto* component = dynamic_cast<const Component*>(object))
        return cat(component->typeName(), ".", method, " on '", component->gameObject().name(), "'");
    if (auto* go = dynamic_cast<const GameObject*>(object))
        return cat("GameObject.", method, " on '", go->name(), "'");
    const TypeInfo* type = typeOf(*object);
    return cat(type ? type->name : std::string("object"), ".", method);
}

using LinkKey = std::tuple<uint32_t, uint32_t, std::string, const void*>;

LinkKey keyOf(const Link& link) {
    return {link.target.index, link.target.generation, link.method ? *link.method : std::string(), link.list};
}

// Loops already reported, each as the set of calls that make it up (so that
// A -> B -> A and B -> A -> B are one loop): each is logged once.
std::set<std::vector<LinkKey>>& reported() {
    thread_local std::set<std::vector<LinkKey>> told;
    return told;
}

// The calls of `chain` from `from` to the top, as a set.
std::vector<LinkKey> loopKey(const EventCall::Chain& chain, int from) {
    std::vector<LinkKey> keys;
    for (int i = from; i < chain.depth; ++i)
        keys.push_back(keyOf(chain.links[i]));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// The calls of `chain` from `from` to the top, then `last`: "A -> B -> A".
std::string describeChain(const EventCall::Chain& chain, int from, const Link& last) {
    std::string text;
    for (int i = from; i < chain.depth; ++i)
        text += describe(chain.links[i]) + " -> ";
    return text + describe(last);
}

} // namespace

bool EventCall::enterNested(const Link& link) {
    Chain& c = chain_;
    if (c.stopped) return false;
    int running = 0, last = 0;
    for (int i = 0; i < c.depth; ++i)
        if (same(c.links[i], link)) {
            ++running;
            last = i;
        }
    if (running < maxReentry && c.depth < maxDepth) {
        c.links[c.depth++] = link;
        return true;
    }
    c.stopped = true;
    bool loop = running >= maxReentry;
    if (!reported().insert(loop ? loopKey(c, last) : std::vector<LinkKey>{keyOf(link)}).second) return false;
    if (loop) {
        logWarning(cat("Event loop stopped: ", describe(link), " was re-entered ", running,
                       " times through events in one frame (", describeChain(c, last, link),
                       "); the rest of the chain does not run"));
        return false;
    }
    // A chain that never repeats an operation yet nests this deep: name its
    // two ends.
    logWarning(cat("Event chain stopped: ", c.depth + 1, " event-driven calls nested in one frame (",
                   describe(c.links[0]), " -> ", describe(c.links[1]), " -> ... -> ",
                   describe(c.links[c.depth - 1]), " -> ", describe(link),
                   "); the rest of the chain does not run"));
    return false;
}

} // namespace peel
