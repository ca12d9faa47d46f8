// E4X property access: get, set, delete and has of children and attributes by
// name, index, `*` and `@*`; descendants; method calls on XML values; and the
// operators (==, +, coercion, the filter check) as the machine applies them.
#include <algorithm>

#include "runtime/avm2/e4x.h"

namespace vorlane::swf::avm2 {

// The two halves are tested separately: anyName waives the local name alone, and the URI must
// still be among uris unless anyNs is set. With no URIs and no anyNs nothing matches. The
// attribute flag is not looked at here, so the caller has to pick attributes or children to test.
bool XmlName::Matches(const std::string& uri, const std::string& localName) const {
    if (!anyName && local != localName) return false;
    if (anyNs) return true;
    for (auto& u : uris)
        if (u == uri) return true;
    return false;
}

bool IsXml(const Value& v) { return v.kind == Value::kObject && v.o->kind == Object::kXml; }
bool IsXmlList(const Value& v) { return v.kind == Value::kObject && v.o->kind == Object::kXmlList; }
bool IsXmlValue(const Value& v) { return IsXml(v) || IsXmlList(v); }

// Settings are made on first use, so callers can take the reference without any setup call before
// it.
XmlState& Xml(Machine& m) {
    if (!m.xmlState) m.xmlState = std::make_shared<XmlState>();
    return *m.xmlState;
}

// Attaches an empty XmlData when the object has none, and that one counts as kElement by default.
// Code that merely asks whether an object is a QName reads o->xml directly instead, so that asking
// does not turn a plain object into XML.
XmlData& Data(Object* o) {
    if (!o->xml) o->xml = std::make_shared<XmlData>();
    return *o->xml;
}

// The node starts without a parent and in no tree. Whoever puts it into children or attributes
// must set parent too, as XmlSplice does for children.
Object* NewXmlNode(Machine& m, XmlData::Kind kind) {
    Object* o = m.NewObject(Object::kXml, Xml(m).xmlClass);
    Data(o).kind = kind;
    return o;
}

// Only target is recorded here. ResolveList also needs targetName, which XmlGetNamed fills in,
// before it can create a missing element.
Object* NewXmlList(Machine& m, Object* target) {
    Object* o = m.NewObject(Object::kXmlList, Xml(m).listClass);
    Data(o).kind = XmlData::kList;
    Data(o).target = target;
    return o;
}

namespace {

// Accepts plain decimal without leading zeros, below 4294967295: "0" and "4294967294" are indexes,
// while "", "00", "-1" and "4294967295" are names. Ten digits at most keep the sum well inside 64
// bits. out is written on success alone, so callers must test the result before reading it.
bool IndexName(const std::string& s, std::uint32_t& out) {
    if (s.empty() || s.size() > 10) return false;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (s.size() > 1 && s[0] == '0') return false;
    if (v >= 0xFFFFFFFFull) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

// The name a multiname asks for: the public namespace stands for the default XML namespace
// (for elements), and a name without a namespace of its own matches in any.
XmlName FromName(Machine& m, const Name& n) {
    XmlName x;
    x.attribute = n.attribute;
    x.local = n.name;
    // A name may carry its attribute mark in the text: "@id" becomes attribute "id", and "@*" any
    // attribute. This has to come before the loop over namespaces, which gives attributes and
    // elements different URIs for the public namespace.
    if (!x.attribute && !x.local.empty() && x.local[0] == '@') {
        x.attribute = true;
        x.local.erase(0, 1);
    }
    x.anyName = n.anyName || x.local == "*";
    x.anyNs = n.anyNs;
    bool open = false;  // an unqualified name: the public namespace among the open ones
    for (auto& ns : n.nss) {
        if (ns.kind == 0x08 && !ns.uri.empty()) {
            x.uris.push_back(ns.uri);
        } else if (ns.Public()) {
            // An unqualified attribute is in no namespace, while an unqualified element takes the
            // default one, so after a change of default namespace x.a looks elsewhere but x.@a
            // does not.
            x.uris.push_back(x.attribute ? "" : Xml(m).defaultNamespace);
            open = true;
        }
    }
    // A bare `*` would otherwise be held to the default namespace. With a namespace of its own and
    // no public one, `*` keeps its URI list and matches any local name in those namespaces.
    if (x.anyName && (open || n.nss.empty())) x.anyNs = true;
    return x;
}

bool IsElement(Object* o) { return Data(o).kind == XmlData::kElement; }

// Children that are not elements have no name to compare, so text, comments and instructions are
// taken just for a `*` open to any namespace: x.* includes text, x.a does not. A node that is not
// an element yields nothing.
void Collect(Object* node, const XmlName& n, std::vector<Object*>& out) {
    const XmlData& d = Data(node);
    if (d.kind != XmlData::kElement) return;
    if (n.attribute) {
        for (Object* a : d.attributes)
            if (n.Matches(Data(a).uri, Data(a).local)) out.push_back(a);
        return;
    }
    for (Object* c : d.children) {
        if (IsElement(c) ? n.Matches(Data(c).uri, Data(c).local) : (n.anyName && n.anyNs)) out.push_back(c);
    }
}

}  // namespace

Object* XmlGetNamed(Machine& m, Object* o, const XmlName& n) {
    // The list remembers where it came from and under which name, even when nothing is found. That
    // is what lets a later assignment through an empty x.a create the missing child in x. The
    // items are the tree's own nodes, not copies.
    Object* list = NewXmlList(m, o);
    Data(list).targetName = n;
    Data(list).hasTargetName = true;
    std::vector<Object*> found;
    if (o->kind == Object::kXmlList) {
        for (Object* item : Data(o).items) Collect(item, n, found);
    } else {
        Collect(o, n, found);
    }
    m.Step(found.size());
    Data(list).items = std::move(found);
    return list;
}

namespace {

// Takes a node out of the parent it records and clears the link; a node without a parent is left
// alone. Attributes and children live in separate vectors but share the parent field, so the kind
// decides which vector to search.
void Detach(Object* node) {
    XmlData& d = Data(node);
    if (!d.parent) return;
    XmlData& p = Data(d.parent);
    auto& from = d.kind == XmlData::kAttribute ? p.attributes : p.children;
    for (std::size_t k = 0; k < from.size(); ++k)
        if (from[k] == node) {
            from.erase(from.begin() + static_cast<std::ptrdiff_t>(k));
            break;
        }
    d.parent = nullptr;
}

Object* TextNode(Machine& m, std::string s) {
    Object* t = NewXmlNode(m, XmlData::kText);
    Data(t).value = std::move(s);
    return t;
}

// A list becomes its items' strings joined by spaces, so items "a" and "b" give "a b" and an empty
// list gives "".
std::string AttributeText(Machine& m, const Value& v) {
    if (IsXmlList(v)) {
        std::string s;
        for (std::size_t k = 0; k < Data(v.o).items.size(); ++k) {
            if (k) s += " ";
            s += XmlToString(m, Data(v.o).items[k]);
        }
        return s;
    }
    return m.ToString(v);
}

}  // namespace

// Nodes a value stands for when it is put among children: XML as itself, a list as its items, anything
// else as a text node of its string.
std::vector<Object*> XmlNodesOf(Machine& m, const Value& v) {
    // Items come back uncopied, so splicing them relinks the very nodes the value holds.
    // SetOnElement therefore copies the value first, while an indexed assignment in XmlSetProperty
    // puts in the nodes themselves.
    if (IsXmlList(v)) return Data(v.o).items;
    if (IsXml(v)) {
        // Text and attribute values go in as new text; elements as themselves.
        if (Data(v.o).kind == XmlData::kAttribute || Data(v.o).kind == XmlData::kText) return {TextNode(m, Data(v.o).value)};
        return {v.o};
    }
    return {TextNode(m, m.ToString(v))};
}

// Puts nodes into an element's children at index (past the end: appended), replacing `replace` nodes there.
void XmlSplice(Machine& m, Object* parent, std::size_t index, std::size_t replace, const std::vector<Object*>& nodes) {
    // Each new node is compared with parent and everything above it before anything changes, so a
    // refused splice leaves the tree as it was. Keeping cycles out is also what lets walks up the
    // parent links end.
    XmlData& p = Data(parent);
    // An element may not hold itself or an ancestor.
    for (Object* n : nodes)
        for (Object* a = parent; a; a = Data(a).parent)
            if (a == n) m.ThrowError("TypeError", 1118, "Illegal cyclical loop between nodes.");
    std::vector<Object*> removed;
    if (index > p.children.size()) index = p.children.size();
    // index must be clamped first, or this unsigned subtraction could wrap. With 3 children, index
    // 2 and replace 5, one node is replaced; at index 3 none is, which makes the call a plain
    // append.
    replace = std::min(replace, p.children.size() - index);
    for (std::size_t k = 0; k < replace; ++k) removed.push_back(p.children[index + k]);
    p.children.erase(p.children.begin() + static_cast<std::ptrdiff_t>(index),
                     p.children.begin() + static_cast<std::ptrdiff_t>(index + replace));
    // Links are cleared before the insertion, so a node that replaces itself works: it is taken
    // out, looks detached to the move step below, then goes back in and gets its parent again.
    // Clearing afterwards would leave it in the tree without a parent.
    for (Object* r : removed) Data(r).parent = nullptr;
    std::size_t at = index;
    // Newer movies move a node that is already a child elsewhere; older ones let it be in both places.
    const bool move = m.stage.Movie() && m.stage.Movie()->version >= 21;
    for (Object* n : nodes) {
        if (move && Data(n).parent) {
            Object* old = Data(n).parent;
            auto& from = Data(old).children;
            for (std::size_t k = 0; k < from.size(); ++k)
                if (from[k] == n) {
                    from.erase(from.begin() + static_cast<std::ptrdiff_t>(k));
                    // Taking the node from in front of the insertion point shifts the rest down by
                    // one. Moving a to the end of [a, b, c] starts with at = 3; the removal leaves
                    // [b, c] and at = 2, giving [b, c, a].
                    if (old == parent && k < at) --at;
                    break;
                }
            Data(n).parent = nullptr;
        }
        if (at > p.children.size()) at = p.children.size();
        p.children.insert(p.children.begin() + static_cast<std::ptrdiff_t>(at), n);
        Data(n).parent = parent;
        ++at;
    }
    if (p.children.size() > m.stage.limits.maxArrayLength) throw Ended{"xml children"};
}

namespace {

// Assigns by name on one element; other kinds of node ignore the assignment. Attributes and
// children follow the same plan: the first match in document order receives the value, further
// matches are removed, and with no match a new node is made where the name allows one.
void SetOnElement(Machine& m, Object* o, const XmlName& n, const Value& value) {
    XmlData& d = Data(o);
    if (d.kind != XmlData::kElement) return;
    if (n.attribute) {
        std::string text = AttributeText(m, value);
        Object* first = nullptr;
        // k advances just when an attribute is kept, because an erase brings the next one to the
        // same position.
        for (std::size_t k = 0; k < d.attributes.size();) {
            Object* a = d.attributes[k];
            if (n.Matches(Data(a).uri, Data(a).local)) {
                if (!first) {
                    first = a;
                    ++k;
                } else {
                    Data(a).parent = nullptr;
                    d.attributes.erase(d.attributes.begin() + static_cast<std::ptrdiff_t>(k));
                }
            } else {
                ++k;
            }
        }
        if (first) {
            // The existing node is updated in place, so lists already holding this attribute see
            // the new value.
            Data(first).value = text;
            return;
        }
        // `@*` gives no name to create an attribute under, so without a match the assignment does
        // nothing.
        if (n.anyName) return;
        Object* a = NewXmlNode(m, XmlData::kAttribute);
        Data(a).local = n.local;
        Data(a).uri = n.anyNs || n.uris.empty() ? "" : n.uris.front();
        Data(a).value = text;
        Data(a).parent = o;
        d.attributes.push_back(a);
        return;
    }
    // Text and attribute nodes count as plain values here and go in as their string. A list does
    // not, even when its one item is text.
    bool primitive = !IsXmlValue(value) || (IsXml(value) && (Data(value.o).kind == XmlData::kText || Data(value.o).kind == XmlData::kAttribute));
    std::vector<Object*> nodes;
    if (!primitive) {
        // Working on a copy keeps the value's own nodes out of the splice, which would change
        // their parent and, in newer movies, pull them out of the tree they came from.
        Value copy = Value::Of(XmlDeepCopy(m, value.o));
        nodes = XmlNodesOf(m, copy);
    }
    // The first match takes the value; the others go.
    std::ptrdiff_t first = -1;
    // Going backwards, the match found earlier lies at a higher index, so erasing it does not
    // disturb k. For name a in [a1, b, a2, a3], first is 3, then a3 goes and it is 2, then a2 goes
    // and it is 0, leaving [a1, b].
    for (std::size_t k = d.children.size(); k-- > 0;) {
        Object* c = d.children[k];
        bool match = IsElement(c) ? n.Matches(Data(c).uri, Data(c).local) : (n.anyName && n.anyNs);
        if (!match) continue;
        if (first >= 0) {
            Data(d.children[static_cast<std::size_t>(first)]).parent = nullptr;
            d.children.erase(d.children.begin() + first);
        }
        first = static_cast<std::ptrdiff_t>(k);
    }
    std::string text = primitive ? (IsXml(value) ? XmlToString(m, value.o) : m.ToString(value)) : "";
    if (first < 0) {
        if (primitive) {
            if (n.anyName) {
                XmlSplice(m, o, d.children.size(), 0, {TextNode(m, text)});
                return;
            }
            Object* e = NewXmlNode(m, XmlData::kElement);
            Data(e).local = n.local;
            Data(e).uri = n.anyNs || n.uris.empty() ? Xml(m).defaultNamespace : n.uris.front();
            // An empty string adds no text node, so x.a = "" creates an element with no children.
            if (!text.empty()) XmlSplice(m, e, 0, 0, {TextNode(m, text)});
            XmlSplice(m, o, d.children.size(), 0, {e});
        } else {
            // XML goes in under its own name, not the one assigned to: with no a in x, x.a = <b/>
            // appends a b element.
            XmlSplice(m, o, d.children.size(), 0, nodes);
        }
        return;
    }
    Object* target = d.children[static_cast<std::size_t>(first)];
    if (primitive) {
        // The matched element stays and just its children are replaced, so its attributes survive:
        // assigning "new" to <a id="1">old</a> gives <a id="1">new</a>.
        if (IsElement(target)) {
            XmlData& t = Data(target);
            for (Object* c : t.children) Data(c).parent = nullptr;
            t.children.clear();
            if (!text.empty()) XmlSplice(m, target, 0, 0, {TextNode(m, text)});
        } else {
            // Reached through `*` alone, since a child that is not an element matches no other
            // name. There is no content to refill, so a new text node takes its place.
            XmlSplice(m, o, static_cast<std::size_t>(first), 1, {TextNode(m, text)});
        }
    } else {
        // Unlike a plain value, XML replaces the whole matched node, attributes included. An empty
        // list has no nodes to put in, so assigning one removes the child.
        XmlSplice(m, o, static_cast<std::size_t>(first), 1, nodes);
    }
}

// The element an assignment through a list lands on: its one item, or for an empty list made by
// naming a child, that child made where the list came from (x.a.b.c = v makes the missing ones).
Object* ResolveList(Machine& m, Object* list, int depth) {
    // For x.a.b.c = v on an empty x, this is called with the list x.a.b, whose target is the list
    // x.a, whose target is x. The recursion reaches x first, creates a there, then b inside a, and
    // SetOnElement finally creates c in b.
    CheckXmlDepth(m, depth);
    XmlData& l = Data(list);
    if (l.items.size() == 1) return IsElement(l.items[0]) ? l.items[0] : nullptr;
    // Null means there is no single element to assign to: several items, a list of unknown origin,
    // or one asked for by attribute or `*`, which names no element to create.
    if (!l.items.empty() || !l.target || !l.hasTargetName || l.targetName.attribute || l.targetName.anyName) return nullptr;
    Object* base = l.target->kind == Object::kXml ? l.target : ResolveList(m, l.target, depth + 1);
    if (!base || !IsElement(base)) return nullptr;
    Object* e = NewXmlNode(m, XmlData::kElement);
    Data(e).local = l.targetName.local;
    Data(e).uri = l.targetName.anyNs || l.targetName.uris.empty() ? Xml(m).defaultNamespace : l.targetName.uris.front();
    XmlSplice(m, base, Data(base).children.size(), 0, {e});
    // The list now holds the new element, so resolving it again returns that one instead of
    // creating a second.
    l.items.push_back(e);
    return e;
}

}  // namespace

// A single XML value acts as a list of itself: x[0] is x, and higher indexes give an empty Value.
// Other names give a list even when nothing matches, so x.a.b can be read although x has no a.
Value XmlGetProperty(Machine& m, Object* o, const Name& name) {
    std::uint32_t index;
    if (!name.attribute && !name.anyName && IndexName(name.name, index)) {
        if (o->kind == Object::kXmlList) {
            auto& items = Data(o).items;
            return index < items.size() ? Value::Of(items[index]) : Value{};
        }
        return index == 0 ? Value::Of(o) : Value{};
    }
    return Value::Of(XmlGetNamed(m, o, FromName(m, name)));
}

// An index on a list replaces or appends items; a name goes on to SetOnElement, directly for a
// node and through ResolveList for a list. A single node refuses indexes.
void XmlSetProperty(Machine& m, Object* o, const Name& name, const Value& value) {
    std::uint32_t index;
    bool isIndex = !name.attribute && !name.anyName && IndexName(name.name, index);
    if (o->kind == Object::kXml) {
        if (isIndex) m.ThrowError("TypeError", 1087, "Assignment to indexed XML is not allowed.");
        SetOnElement(m, o, FromName(m, name), value);
        return;
    }
    XmlData& l = Data(o);
    if (isIndex) {
        if (index < l.items.size()) {
            Object* old = l.items[index];
            XmlData& od = Data(old);
            if (od.kind == XmlData::kAttribute) {
                od.value = AttributeText(m, value);
                return;
            }
            // A value that is not XML becomes an element's content; the element stays.
            if (od.kind == XmlData::kElement && !IsXmlValue(value)) {
                for (Object* c : od.children) Data(c).parent = nullptr;
                od.children.clear();
                std::string text = m.ToString(value);
                if (!text.empty()) XmlSplice(m, old, 0, 0, {TextNode(m, text)});
                return;
            }
            std::vector<Object*> nodes = XmlNodesOf(m, value);
            // The tree and the list are separate records of the node, so both are updated; an item
            // without a parent changes in the list alone. If old is not found among the children,
            // at ends at their count and the splice appends.
            if (od.parent) {
                XmlData& p = Data(od.parent);
                std::size_t at = 0;
                while (at < p.children.size() && p.children[at] != old) ++at;
                XmlSplice(m, od.parent, at, 1, nodes);
            }
            // One item can become several or none: putting a list of 3 nodes at index 1 of a
            // 4-item list leaves 6 items.
            l.items.erase(l.items.begin() + index);
            l.items.insert(l.items.begin() + index, nodes.begin(), nodes.end());
            return;
        }
        // Past the end: appended to the list, and to the element the list came from.
        std::vector<Object*> nodes;
        // A plain value is wrapped in an element of the name the list was asked for, so x.a[2] =
        // "t" after two items adds <a>t</a>. The index itself is not kept: x.a[9] would also land
        // at position 2.
        if (l.target && l.target->kind == Object::kXml && l.hasTargetName && !l.targetName.attribute && !IsXmlValue(value) &&
            !l.targetName.anyName) {
            Object* e = NewXmlNode(m, XmlData::kElement);
            Data(e).local = l.targetName.local;
            Data(e).uri = l.targetName.anyNs || l.targetName.uris.empty() ? Xml(m).defaultNamespace : l.targetName.uris.front();
            std::string text = m.ToString(value);
            if (!text.empty()) XmlSplice(m, e, 0, 0, {TextNode(m, text)});
            nodes.push_back(e);
        } else {
            nodes = XmlNodesOf(m, value);
        }
        Object* base = !l.target ? nullptr : l.target->kind == Object::kXml ? l.target : ResolveList(m, l.target, 1);
        if (base && IsElement(base)) {
            // After the last item the list holds from that element, else at its end.
            XmlData& t = Data(base);
            // With children [a1, b, c] and a list holding a1, at becomes 1 and the result is [a1,
            // new, b, c], which keeps same-named elements together.
            std::size_t at = t.children.size();
            if (!l.items.empty()) {
                Object* last = l.items.back();
                for (std::size_t k = 0; k < t.children.size(); ++k)
                    if (t.children[k] == last) at = k + 1;
            }
            XmlSplice(m, base, at, 0, nodes);
        }
        l.items.insert(l.items.end(), nodes.begin(), nodes.end());
        if (l.items.size() > m.stage.limits.maxArrayLength) throw Ended{"xml list"};
        return;
    }
    if (l.items.size() > 1) m.ThrowError("TypeError", 1089, "Assignment to lists with more than one item is not supported.");
    // When no element can be found or made, the assignment is dropped without an error.
    Object* e = ResolveList(m, o, 0);
    if (e) SetOnElement(m, e, FromName(m, name), value);
}

bool XmlHasProperty(Machine& m, Object* o, const Name& name) {
    std::uint32_t index;
    if (!name.attribute && !name.anyName && IndexName(name.name, index))
        return o->kind == Object::kXmlList ? index < Data(o).items.size() : index == 0;
    // Uses Collect rather than XmlGetNamed because the answer needs no list object.
    XmlName n = FromName(m, name);
    std::vector<Object*> found;
    if (o->kind == Object::kXmlList) {
        for (Object* item : Data(o).items) Collect(item, n, found);
    } else {
        Collect(o, n, found);
    }
    if (!found.empty()) return true;
    // The methods are properties too, from the class's prototype.
    if (n.attribute || n.anyName) return false;
    // Reached when no child has the name, so a method name such as one on the XML prototype also
    // counts as present.
    for (Object* p = o->proto; p; p = p->proto)
        if (p->FindDynamic(name.name)) return true;
    return false;
}

bool XmlDeleteProperty(Machine& m, Object* o, const Name& name) {
    std::uint32_t index;
    bool isIndex = !name.attribute && !name.anyName && IndexName(name.name, index);
    if (o->kind == Object::kXmlList) {
        XmlData& l = Data(o);
        if (isIndex) {
            if (index < l.items.size()) {
                // The item leaves both its parent and this list. An index past the end removes
                // nothing and still reports true.
                Detach(l.items[index]);
                l.items.erase(l.items.begin() + index);
            }
            return true;
        }
        // Deleting by name removes children or attributes of each item; the items themselves stay
        // in the list.
        for (Object* item : std::vector<Object*>(l.items)) XmlDeleteProperty(m, item, name);
        return true;
    }
    if (isIndex) return true;
    XmlName n = FromName(m, name);
    std::vector<Object*> found;
    Collect(o, n, found);
    // Matches are gathered first because Detach erases from the same vectors that Collect walks.
    for (Object* f : found) Detach(f);
    return true;
}

namespace {

// Visits nodes in document order, each match ahead of its own descendants. The starting node's
// name is not tested, but its attributes are: x..x leaves out x itself, while x..@id includes the
// id of x.
void Descend(Machine& m, Object* node, const XmlName& n, std::vector<Object*>& out, int depth) {
    CheckXmlDepth(m, depth);
    m.Step();
    const XmlData& d = Data(node);
    if (d.kind != XmlData::kElement) return;
    if (n.attribute) {
        for (Object* a : d.attributes)
            if (n.Matches(Data(a).uri, Data(a).local)) out.push_back(a);
    }
    for (Object* c : d.children) {
        if (!n.attribute && (IsElement(c) ? n.Matches(Data(c).uri, Data(c).local) : (n.anyName && n.anyNs))) out.push_back(c);
        Descend(m, c, n, out, depth + 1);
    }
}

}  // namespace

Object* XmlDescendantsOf(Machine& m, Object* o, const XmlName& n) {
    // The result spans many parents, so it has no target: appending past its end changes this list
    // alone, and an empty one cannot create elements.
    Object* list = NewXmlList(m, nullptr);
    std::vector<Object*> found;
    if (o->kind == Object::kXmlList) {
        for (Object* item : Data(o).items) {
            if (n.attribute) {
                Descend(m, item, n, found, 0);
            } else {
                for (Object* c : Data(item).children) {
                    if (IsElement(c) ? n.Matches(Data(c).uri, Data(c).local) : (n.anyName && n.anyNs)) found.push_back(c);
                    // The item counts as level 0, so its children start at depth 1, just as if
                    // Descend had begun at the item.
                    Descend(m, c, n, found, 1);
                }
            }
        }
    } else {
        Descend(m, o, n, found, 0);
    }
    if (found.size() > m.stage.limits.maxArrayLength) throw Ended{"xml list"};
    Data(list).items = std::move(found);
    return list;
}

Value XmlDescendants(Machine& m, const Value& object, const Name& name) {
    if (!IsXmlValue(object))
        m.ThrowError("TypeError", 1016, "Descendants operator (..) not supported on type " + m.ClassNameOf(object) + ".");
    return Value::Of(XmlDescendantsOf(m, object.o, FromName(m, name)));
}

namespace {

// Gives an empty Value when the class is not set up or no prototype in the chain has the name.
Value FindOnPrototype(Machine& m, Klass* k, const std::string& name) {
    if (!k) return {};
    for (Object* p = k->prototype; p; p = p->proto)
        if (Value* v = p->FindDynamic(name)) return *v;
    (void)m;
    return {};
}

}  // namespace

Value XmlCallProperty(Machine& m, Object* o, const Name& name, std::vector<Value>& args) {
    XmlState& st = Xml(m);
    Value self = Value::Of(o);
    // Methods are looked up ahead of children, so x.name() calls the method even when x has a
    // child called name.
    Value fn = o->kind == Object::kXmlList ? FindOnPrototype(m, st.listClass, name.name) : FindOnPrototype(m, st.xmlClass, name.name);
    if (fn.kind == Value::kObject && (fn.o->kind == Object::kFunction || fn.o->kind == Object::kClass)) return m.Call(fn, self, args);
    if (o->kind == Object::kXmlList) {
        Value xmlFn = FindOnPrototype(m, st.xmlClass, name.name);
        if (xmlFn.kind == Value::kObject && xmlFn.o->kind == Object::kFunction) {
            // A method that exists for XML but not for lists is passed on to the one item; with
            // none or several there is no single node to be `this`, hence the error.
            if (Data(o).items.size() != 1)
                m.ThrowError("TypeError", 1086, "The " + name.name + " method only works on lists containing one item.");
            return m.Call(xmlFn, Value::Of(Data(o).items[0]), args);
        }
    }
    // A child holding a function is called as one; simple content answers as its string would.
    Value child = XmlGetProperty(m, o, name);
    // Lets simple content act as a string: on <a>abc</a>, toUpperCase is found on "abc" and called
    // with that string as `this`. A child of the same name rules this out.
    if (IsXmlList(child) && Data(child.o).items.empty() && XmlHasSimpleContent(o)) {
        Value s = Value::String(XmlToString(m, o));
        Value sfn = m.GetProperty(s, name);
        if (sfn.kind == Value::kObject && sfn.o->kind == Object::kFunction) return m.Call(sfn, s, args);
    }
    m.ThrowError("TypeError", 1006, name.name + " is not a function.");
}

std::size_t XmlIterCount(Object* o) { return o->kind == Object::kXmlList ? Data(o).items.size() : 1; }

Value XmlIterValue(Machine&, Object* o, std::size_t i) {
    // The bound is checked on each call because a loop body may delete items while the iteration
    // runs.
    if (o->kind == Object::kXmlList) return i < Data(o).items.size() ? Value::Of(Data(o).items[i]) : Value{};
    return i == 0 ? Value::Of(o) : Value{};
}

namespace {

// Attributes compare in any order, children in sequence: <a x="1" y="2"/> equals <a y="2" x="1"/>,
// but swapping two different children makes elements unequal. Prefixes and namespace declarations
// are not compared, and instructions compare by target and value without a URI.
bool DeepEquals(Machine& m, Object* a, Object* b, int depth) {
    CheckXmlDepth(m, depth);
    m.Step();
    const XmlData& x = Data(a);
    const XmlData& y = Data(b);
    if (x.kind != y.kind) return false;
    if (x.kind == XmlData::kElement || x.kind == XmlData::kAttribute || x.kind == XmlData::kInstruction)
        if (x.local != y.local || (x.kind != XmlData::kInstruction && x.uri != y.uri)) return false;
    if (x.kind != XmlData::kElement) return x.value == y.value;
    if (x.attributes.size() != y.attributes.size() || x.children.size() != y.children.size()) return false;
    for (Object* p : x.attributes) {
        bool found = false;
        for (Object* q : y.attributes)
            if (Data(p).local == Data(q).local && Data(p).uri == Data(q).uri && Data(p).value == Data(q).value) found = true;
        if (!found) return false;
    }
    for (std::size_t k = 0; k < x.children.size(); ++k)
        if (!DeepEquals(m, x.children[k], y.children[k], depth + 1)) return false;
    return true;
}

bool QNameEquals(const Value& a, const Value& b) {
    auto isQ = [](const Value& v) { return v.kind == Value::kObject && v.o->xml && v.o->xml->kind == XmlData::kQName; };
    if (!isQ(a) || !isQ(b)) return false;
    const XmlData& x = *a.o->xml;
    const XmlData& y = *b.o->xml;
    return x.local == y.local && x.anyNs == y.anyNs && x.uri == y.uri;
}

}  // namespace

bool XmlTryLooseEquals(Machine& m, const Value& a, const Value& b, bool& result) {
    bool qa = a.kind == Value::kObject && a.o->xml && a.o->xml->kind == XmlData::kQName;
    bool qb = b.kind == Value::kObject && b.o->xml && b.o->xml->kind == XmlData::kQName;
    // Answers through result and returns true to say so; when neither this nor the XML case
    // applies, result is left untouched.
    if (qa && qb) return result = QNameEquals(a, b), true;
    if (!IsXmlValue(a) && !IsXmlValue(b)) return false;
    result = XmlLooseEquals(m, a, b);
    return true;
}

bool XmlLooseEquals(Machine& m, const Value& a, const Value& b) {
    if (IsXmlList(a) || IsXmlList(b)) {
        const Value& list = IsXmlList(a) ? a : b;
        const Value& other = IsXmlList(a) ? b : a;
        auto& items = Data(list.o).items;
        // This makes x.missing == undefined true, since a missing child reads as an empty list.
        // Against null the same list falls through to the size test below and is unequal.
        if (other.kind == Value::kUndefined) return items.empty();
        if (IsXmlList(other)) {
            auto& others = Data(other.o).items;
            if (items.size() != others.size()) return false;
            for (std::size_t k = 0; k < items.size(); ++k)
                if (!XmlLooseEquals(m, Value::Of(items[k]), Value::Of(others[k]))) return false;
            return true;
        }
        if (items.size() == 1) return XmlLooseEquals(m, Value::Of(items[0]), other);
        return false;
    }
    if (IsXml(a) && IsXml(b)) {
        const XmlData& x = Data(a.o);
        const XmlData& y = Data(b.o);
        bool xs = x.kind == XmlData::kText || x.kind == XmlData::kAttribute;
        bool ys = y.kind == XmlData::kText || y.kind == XmlData::kAttribute;
        // Kinds differ between an attribute and an element, so DeepEquals would reject them;
        // comparing strings makes an attribute "5" equal to <a>5</a>.
        if ((xs && XmlHasSimpleContent(b.o)) || (ys && XmlHasSimpleContent(a.o))) return XmlToString(m, a.o) == XmlToString(m, b.o);
        return DeepEquals(m, a.o, b.o, 0);
    }
    const Value& xml = IsXml(a) ? a : b;
    const Value& other = IsXml(a) ? b : a;
    if (other.IsNullish()) return false;
    // The other side's type decides the comparison: <a>5.0</a> equals the number 5, but not the
    // string "5", because "5.0" and "5" differ as text.
    if (XmlHasSimpleContent(xml.o)) {
        if (other.kind == Value::kObject) return XmlToString(m, xml.o) == m.ToString(other);
        // Simple content against a number compares numbers; against anything else, strings.
        if (other.kind == Value::kNumber) return m.ToNumber(Value::String(XmlToString(m, xml.o))) == other.n;
        return XmlToString(m, xml.o) == m.ToString(other);
    }
    // Content with structure has no plain string value, so its markup is compared under the
    // machine's ordinary rules for a string.
    return m.LooseEquals(Value::String(XmlToXmlString(m, xml.o)), other.kind == Value::kObject ? m.ToPrimitive(other) : other);
}

Value XmlConcat(Machine& m, const Value& a, const Value& b) {
    Object* list = NewXmlList(m, nullptr);
    auto& items = Data(list).items;
    for (const Value* v : {&a, &b}) {
        // Lists are flattened, so the result holds nodes and no nested lists. The other branch
        // takes v->o unchecked, so both operands must be XML values. Nodes are shared with the
        // operands and keep their parents.
        if (IsXmlList(*v)) items.insert(items.end(), Data(v->o).items.begin(), Data(v->o).items.end());
        else items.push_back(v->o);
    }
    if (items.size() > m.stage.limits.maxArrayLength) throw Ended{"xml list"};
    return Value::Of(list);
}

std::string XmlEscapeElement(Machine& m, const Value& v) {
    // XML is already printed as markup, and escaping it again would turn its tags into text.
    return IsXmlValue(v) ? XmlToXmlString(m, v.o) : EscapeText(m.ToString(v));
}

std::string XmlEscapeAttribute(Machine& m, const Value& v) {
    return EscapeAttr(IsXmlValue(v) ? XmlToString(m, v.o) : m.ToString(v));
}

void XmlCheckFilter(Machine& m, const Value& v) {
    // Numbers are named by their class, Number, whatever their value.
    if (!IsXmlValue(v))
        m.ThrowError("TypeError", 1123, "Filter operator not supported on type " + (v.kind == Value::kNumber ? std::string("Number") : m.ClassNameOf(v)) + ".");
}

void XmlSetDefaultNamespace(Machine& m, const Value& ns) {
    // Later name lookups and newly created elements use this URI; existing nodes hold their own
    // copy and do not change.
    Xml(m).defaultNamespace = ns.kind == Value::kObject && ns.o->kind == Object::kNamespace ? ns.o->primitive.s : m.ToString(ns);
}

// The outputs are written just when v is a QName. Check anyNs before using uri, which says nothing
// about the namespace when that flag is set.
bool XmlQNameParts(const Value& v, std::string& uri, std::string& local, bool& anyNs) {
    if (v.kind != Value::kObject || !v.o->xml || v.o->xml->kind != XmlData::kQName) return false;
    uri = v.o->xml->uri;
    local = v.o->xml->local;
    anyNs = v.o->xml->anyNs;
    return true;
}

}  // namespace vorlane::swf::avm2
