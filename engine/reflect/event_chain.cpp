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

namespace {

struct Link {
    ObjectId target;                     // a persistent listener's object
    const std::string* method = nullptr; // and its operation
    const void* list = nullptr;          // a run-time listener's list
    int listener = 0;                    // and its token

    bool same(const Link& o) const {
        if (method) return o.method && target == o.target && *method == *o.method;
        return !o.method && list == o.list && listener == o.listener;
    }
    // "ObjectTimerController.StartTimer on 'Timer'".
    std::string describe() const {
        if (!method) return "a listener added at run time";
        const Object* object = ObjectTable::resolve(target);
        if (!object) {
            std::string name = ObjectTable::departedName(target);
            return cat(*method, " on ", name.empty() ? "a destroyed object" : "'" + name + "'");
        }
        if (auto* component = dynamic_cast<const Component*>(object))
            return cat(component->typeName(), ".", *method, " on '", component->gameObject().name(), "'");
        if (auto* go = dynamic_cast<const GameObject*>(object))
            return cat("GameObject.", *method, " on '", go->name(), "'");
        const TypeInfo* type = typeOf(*object);
        return cat(type ? type->name : std::string("object"), ".", *method);
    }
};

using LinkKey = std::tuple<uint32_t, uint32_t, std::string, const void*, int>;

LinkKey keyOf(const Link& link) {
    return {link.target.index, link.target.generation, link.method ? *link.method : std::string(), link.list,
            link.listener};
}

struct Chain {
    std::vector<Link> links;
    bool stopped = false;
    // Loops already reported, each as the set of calls that make it up (so
    // that A -> B -> A and B -> A -> B are one loop): each is logged once.
    std::set<std::vector<LinkKey>> reported;
};

// The calls from `from` to the top of the chain, as a set.
std::vector<LinkKey> loopKey(const std::vector<Link>& links, size_t from) {
    std::vector<LinkKey> keys;
    for (size_t i = from; i < links.size(); ++i)
        keys.push_back(keyOf(links[i]));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

Chain& chain() {
    thread_local Chain c;
    return c;
}

// Links from `from` to the top, then `last`: "A -> B -> A".
std::string describeChain(const std::vector<Link>& links, size_t from, const Link& last) {
    std::string text;
    for (size_t i = from; i < links.size(); ++i)
        text += links[i].describe() + " -> ";
    return text + last.describe();
}

// Pushes the call onto the chain; false (reported once) when it must not run.
bool enter(const Link& link) {
    Chain& c = chain();
    if (c.stopped) return false;
    int running = 0;
    size_t last = 0;
    for (size_t i = 0; i < c.links.size(); ++i)
        if (c.links[i].same(link)) {
            ++running;
            last = i;
        }
    bool tooDeep = c.links.size() >= size_t(EventCall::maxDepth);
    if (running < EventCall::maxReentry && !tooDeep) {
        c.links.push_back(link);
        return true;
    }
    c.stopped = true;
    bool loop = running >= EventCall::maxReentry;
    if (!c.reported.insert(loop ? loopKey(c.links, last) : std::vector<LinkKey>{keyOf(link)}).second)
        return false;
    if (loop) {
        logWarning(cat("Event loop stopped: ", link.describe(), " was re-entered ", running,
                       " times through events in one frame (", describeChain(c.links, last, link),
                       "); the rest of the chain does not run"));
        return false;
    }
    // A chain that never repeats an operation yet nests this deep: name its
    // two ends.
    std::string from = cat(c.links[0].describe(), " -> ", c.links[1].describe(), " -> ... -> ",
                           c.links.back().describe(), " -> ", link.describe());
    logWarning(cat("Event chain stopped: ", c.links.size() + 1, " event-driven calls nested in one frame (",
                   from, "); the rest of the chain does not run"));
    return false;
}

} // namespace

EventCall::EventCall(const Object& target, const std::string& method) {
    entered_ = enter({target.id(), &method, nullptr, 0});
}

EventCall::EventCall(const void* list, int listener) {
    entered_ = enter({ObjectId{}, nullptr, list, listener});
}

EventCall::~EventCall() {
    if (!entered_) return;
    Chain& c = chain();
    c.links.pop_back();
    // The outermost call has returned: the next chain runs afresh.
    if (c.links.empty()) c.stopped = false;
}

} // namespace peel
