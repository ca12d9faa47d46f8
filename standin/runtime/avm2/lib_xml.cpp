// The XML, XMLList and QName classes: construction and conversion from text,
// the settings, and the methods of the language reference, on the node model
// of e4x.h. XMLList methods that make sense for one node only answer for a
// list of exactly one item, as the reference does.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "runtime/avm2/e4x.h"

namespace vorlane::swf::avm2 {
namespace {

using Args = std::vector<Value>;

// Returning a reference to one static undefined lets callers hold a const Value& even when the
// argument was not passed, so a missing argument and an explicit undefined look the same to them.
const Value& Arg(const Args& a, std::size_t i) {
    static const Value undefined;
    return i < a.size() ? a[i] : undefined;
}

// Checks the receiver and hands back its object. With listToo false an XMLList is refused as well.
// Nothing follows the throw, so the function relies on ThrowError not returning.
Object* Self(Machine& m, Value& self, bool listToo = true) {
    if (IsXml(self)) return self.o;
    if (listToo && IsXmlList(self)) return self.o;
    m.ThrowError("TypeError", 1034, "Type Coercion failed: cannot convert " + m.ClassNameOf(self) + " to XML.");
}

// Lets a list of exactly one item stand for that item. For a list of 0 or 2 items, or a value that
// is not XML, Self with listToo false raises error 1034. The final return is therefore not
// reached, and callers use the result without a null check.
Object* Node(Machine& m, Value& self) {
    if (IsXml(self)) return self.o;
    if (IsXmlList(self) && Data(self.o).items.size() == 1) return Data(self.o).items[0];
    Self(m, self, false);
    return nullptr;
}

// The uri is kept in the object's primitive and the prefix beside it. An empty uri counts as
// having a prefix even when hasPrefix is false: uri "" gives nsPrefixSet true, uri "a" without a
// prefix gives false.
Object* NewNamespace(Machine& m, const std::string& prefix, bool hasPrefix, const std::string& uri) {
    Object* ns = m.NewObject(Object::kNamespace, m.namespaceClass);
    ns->primitive = Value::String(uri);
    ns->nsPrefix = prefix;
    ns->nsPrefixSet = hasPrefix || uri.empty();
    return ns;
}

// The object itself is of the plain kind. What marks it as a QName is the kind in its XmlData,
// which QData and QNameCallFn test instead of the class.
Object* NewQName(Machine& m, const std::string& uri, const std::string& local, bool anyNs) {
    Object* q = m.NewObject(Object::kPlain, Xml(m).qnameClass);
    XmlData& d = Data(q);
    d.kind = XmlData::kQName;
    d.uri = uri;
    d.local = local;
    d.anyNs = anyNs;
    return q;
}

// A name given to a method: a QName, "@name", "*", or a string in the default namespace.
XmlName NameArg(Machine& m, const Value& v, bool attribute) {
    XmlName n;
    n.attribute = attribute;
    std::string uri, local;
    bool anyNs = false;
    // A QName brings its own uri, so the default namespace is not consulted. Whether an attribute
    // is meant still comes from the caller's flag.
    if (XmlQNameParts(v, uri, local, anyNs)) {
        n.local = local;
        n.anyName = local == "*";
        n.anyNs = anyNs;
        if (!anyNs) n.uris.push_back(uri);
        return n;
    }
    // An undefined name means any name. A leading '@' turns the name into an attribute's: "@id"
    // becomes attribute with local "id", and "@*" becomes attribute with anyName and anyNs both
    // set.
    n.local = v.kind == Value::kUndefined ? "*" : m.ToString(v);
    if (!n.attribute && !n.local.empty() && n.local[0] == '@') {
        n.attribute = true;
        n.local.erase(0, 1);
    }
    // The test comes after the '@' is cut off, so that "@*" is seen as a wildcard too. An
    // attribute name without a namespace gets the empty uri, because the default namespace applies
    // to elements only.
    n.anyName = n.local == "*";
    if (n.anyName) n.anyNs = true;
    else n.uris.push_back(n.attribute ? "" : Xml(m).defaultNamespace);
    return n;
}

// Collects the direct children that pass keep, item by item for a list, in their order in the
// tree. The predicate is a plain function pointer and cannot capture, so whatever it needs travels
// through ctx. Nodes other than elements are passed over.
Object* Filter(Machine& m, Object* o, bool (*keep)(Object*, const void*), const void* ctx) {
    Object* list = NewXmlList(m, o);
    auto take = [&](Object* node) {
        for (Object* c : Data(node).children)
            if (keep(c, ctx)) Data(list).items.push_back(c);
    };
    if (o->kind == Object::kXmlList) {
        for (Object* item : Data(o).items)
            if (Data(item).kind == XmlData::kElement) take(item);
    } else if (Data(o).kind == XmlData::kElement) {
        take(o);
    }
    return list;
}

// --- conversion ---

Object* FromText(Machine& m, const std::string& text, bool asList) {
    // The parser's root is only a holder for the top-level nodes. Their parent links are cleared
    // so that parent() and childIndex() on a result do not lead to that holder.
    Object* root = ParseXmlContent(m, text);
    auto& kids = Data(root).children;
    for (Object* k : kids) Data(k).parent = nullptr;
    if (asList) {
        Object* list = NewXmlList(m, nullptr);
        Data(list).items = kids;
        return list;
    }
    // One XML value needs one top-level node: no nodes give an empty text node, and two sibling
    // elements raise 1088. With asList the same text gives an empty list or a list of two.
    if (kids.empty()) return NewXmlNode(m, XmlData::kText);
    if (kids.size() > 1) m.ThrowError("TypeError", 1088, "The markup in the document following the root element must be well-formed.");
    return kids[0];
}

// The copy flag is what separates construction from a call or coercion: with it the caller gets a
// deep copy, without it the very same node, so identity and parent are kept.
Value ToXml(Machine& m, const Value& v, bool copy) {
    if (v.IsNullish()) return Value::Of(NewXmlNode(m, XmlData::kText));
    if (IsXml(v)) return copy ? Value::Of(XmlDeepCopy(m, v.o)) : v;
    if (IsXmlList(v)) {
        auto& items = Data(v.o).items;
        // A list converts only when it has exactly one item, so an empty list raises 1088 just as
        // a list of two does.
        if (items.size() != 1) m.ThrowError("TypeError", 1088, "The markup in the document following the root element must be well-formed.");
        return copy ? Value::Of(XmlDeepCopy(m, items[0])) : Value::Of(items[0]);
    }
    // Objects that are not boxed, plain or array, and whose class is not String, Number or
    // Boolean, are refused here. What passes is turned into a string and parsed as markup.
    if (v.kind == Value::kObject && v.o->kind != Object::kBoxed && v.o->klass && v.o->klass != m.stringClass &&
        v.o->klass != m.numberClass && v.o->klass != m.booleanClass && v.o->kind != Object::kPlain && v.o->kind != Object::kArray)
        m.ThrowError("TypeError", 1088, "The markup in the document following the root element must be well-formed.");
    return Value::Of(FromText(m, m.ToString(v), false));
}

// Here copy makes a new list but not new nodes: the items are the same objects as in the source
// list, so changing a node through one list shows in the other.
Value ToXmlList(Machine& m, const Value& v, bool copy) {
    if (v.IsNullish()) return Value::Of(NewXmlList(m));
    if (IsXmlList(v)) {
        if (!copy) return v;
        Object* l = NewXmlList(m);
        Data(l).items = Data(v.o).items;
        return Value::Of(l);
    }
    if (IsXml(v)) {
        Object* l = NewXmlList(m);
        // The node goes in as it is and keeps its parent, whatever copy says.
        Data(l).items.push_back(v.o);
        return Value::Of(l);
    }
    return Value::Of(FromText(m, m.ToString(v), true));
}

// A copy made by the constructor leaves out what the settings now ignore.
void DropIgnored(Machine& m, Object* o, int depth) {
    // The recursion goes as deep as the tree does, so the depth is checked on entry to each level.
    CheckXmlDepth(m, depth);
    const XmlState& st = Xml(m);
    auto& kids = Data(o).children;
    // The index moves on only when a child stays. After an erase the next child slides into slot
    // k: with a comment at 0 and an element at 1, the element is looked at as k = 0 in the next
    // round.
    for (std::size_t k = 0; k < kids.size();) {
        auto kind = Data(kids[k]).kind;
        if ((kind == XmlData::kComment && st.ignoreComments) || (kind == XmlData::kInstruction && st.ignoreProcessingInstructions)) {
            Data(kids[k]).parent = nullptr;
            kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        if (kind == XmlData::kElement) DropIgnored(m, kids[k], depth + 1);
        ++k;
    }
}
Value XmlConstruct(Machine& m, Value&, Args& a) {
    Value x = ToXml(m, Arg(a, 0), true);
    // Only an XML or XMLList argument needs the pruning pass. ToXml was asked for a copy, so x is
    // a fresh tree and the nodes dropped from it remain in the source.
    if (IsXmlValue(Arg(a, 0)) && IsXml(x)) DropIgnored(m, x.o, 0);
    return x;
}
Value XmlCallFn(Machine& m, Value&, Args& a) { return ToXml(m, Arg(a, 0), false); }
Value ListConstruct(Machine& m, Value&, Args& a) { return ToXmlList(m, Arg(a, 0), true); }
Value ListCallFn(Machine& m, Value&, Args& a) { return ToXmlList(m, Arg(a, 0), false); }

// --- methods of both ---

Value Get(Machine& m, Object* o, const XmlName& n) { return Value::Of(XmlGetNamed(m, o, n)); }

Value AttributeFn(Machine& m, Value& self, Args& a) { return Get(m, Self(m, self), NameArg(m, Arg(a, 0), true)); }
Value AttributesFn(Machine& m, Value& self, Args&) { return Get(m, Self(m, self), NameArg(m, Value::String("*"), true)); }
Value ChildFn(Machine& m, Value& self, Args& a) {
    Object* o = Self(m, self);
    const Value& p = Arg(a, 0);
    // A number picks a child by position, and for a list it picks from each item in turn. Other
    // arguments go on to Get as a name.
    if (p.kind == Value::kNumber) {
        Object* list = NewXmlList(m, o);
        auto pick = [&](Object* node) {
            auto& kids = Data(node).children;
            // The range is tested before the cast, since converting a negative, NaN or too large
            // double to size_t is undefined. A fraction fails the last test: 1.5 casts to 1, which
            // differs, so nothing is picked.
            if (p.n >= 0 && p.n < static_cast<double>(kids.size()) && p.n == static_cast<double>(static_cast<std::size_t>(p.n)))
                Data(list).items.push_back(kids[static_cast<std::size_t>(p.n)]);
        };
        if (o->kind == Object::kXmlList) for (Object* i : Data(o).items) pick(i);
        else pick(o);
        return Value::Of(list);
    }
    return Get(m, o, NameArg(m, p, false));
}
Value ChildrenFn(Machine& m, Value& self, Args&) { return Get(m, Self(m, self), NameArg(m, Value::String("*"), false)); }
Value ElementsFn(Machine& m, Value& self, Args& a) {
    // A missing argument means "*", any element. Filter runs the predicate before it returns, so
    // the pointer to this local name stays valid for as long as it is used.
    XmlName n = NameArg(m, a.empty() ? Value::String("*") : a[0], false);
    return Value::Of(Filter(m, Self(m, self), [](Object* c, const void* ctx) {
        const XmlName& name = *static_cast<const XmlName*>(ctx);
        return Data(c).kind == XmlData::kElement && name.Matches(Data(c).uri, Data(c).local);
    }, &n));
}
Value TextFn(Machine& m, Value& self, Args&) {
    return Value::Of(Filter(m, Self(m, self), [](Object* c, const void*) { return Data(c).kind == XmlData::kText; }, nullptr));
}
Value CommentsFn(Machine& m, Value& self, Args&) {
    return Value::Of(Filter(m, Self(m, self), [](Object* c, const void*) { return Data(c).kind == XmlData::kComment; }, nullptr));
}
Value InstructionsFn(Machine& m, Value& self, Args& a) {
    XmlName n = NameArg(m, a.empty() ? Value::String("*") : a[0], false);
    // Instructions are matched by local name alone. An argument such as "@x" asks for an
    // attribute, which no instruction can be, so the answer is an empty list.
    n.anyNs = true;
    if (n.attribute) return Value::Of(NewXmlList(m, Self(m, self)));
    return Value::Of(Filter(m, Self(m, self), [](Object* c, const void* ctx) {
        const XmlName& name = *static_cast<const XmlName*>(ctx);
        return Data(c).kind == XmlData::kInstruction && (name.anyName || name.local == Data(c).local);
    }, &n));
}
Value DescendantsFn(Machine& m, Value& self, Args& a) {
    return Value::Of(XmlDescendantsOf(m, Self(m, self), NameArg(m, a.empty() ? Value::String("*") : a[0], false)));
}
Value LengthFn(Machine& m, Value& self, Args&) {
    Object* o = Self(m, self);
    // A single XML answers 1, so scripts can treat it like a list of one.
    return Value::Number(o->kind == Object::kXmlList ? static_cast<double>(Data(o).items.size()) : 1);
}
Value CopyFn(Machine& m, Value& self, Args&) {
    Object* c = XmlDeepCopy(m, Self(m, self));
    // A copied node is the root of its own tree, so parent() on it gives undefined.
    if (c->kind == Object::kXml) Data(c).parent = nullptr;
    return Value::Of(c);
}
Value ToStringFn(Machine& m, Value& self, Args&) {
    // Self is not used here: a receiver that is neither XML nor XMLList goes through the machine's
    // own conversion instead of raising 1034 at this point.
    if (!IsXmlValue(self)) return Value::String(m.ToString(self));
    return Value::String(XmlToString(m, self.o));
}
Value ToXmlStringFn(Machine& m, Value& self, Args&) { return Value::String(XmlToXmlString(m, Self(m, self))); }
Value ValueOfFn(Machine&, Value& self, Args&) { return self; }
// The comma expression calls Self only for its check, so a receiver that is not XML raises the
// type error before "XML" is returned.
Value ToJsonFn(Machine& m, Value& self, Args&) { return Value::String(IsXmlList(self) ? "XMLList" : (Self(m, self), "XML")); }
Value SimpleFn(Machine& m, Value& self, Args&) { return Value::Bool(XmlHasSimpleContent(Self(m, self))); }
Value ComplexFn(Machine& m, Value& self, Args&) {
    Object* o = Self(m, self);
    // For a single node only an element can have complex content, so text, comments, instructions
    // and attributes answer false before the simple-content test is negated. A list goes straight
    // to that negation.
    if (o->kind == Object::kXml) {
        auto k = Data(o).kind;
        if (k != XmlData::kElement) return Value::Bool(false);
    }
    return Value::Bool(!XmlHasSimpleContent(o));
}
Value ContainsFn(Machine& m, Value& self, Args& a) {
    Object* o = Self(m, self);
    // An XML contains XML equal to it, never a string.
    if (o->kind == Object::kXml) return Value::Bool(IsXmlValue(Arg(a, 0)) && XmlLooseEquals(m, self, Arg(a, 0)));
    // For a list the argument goes to XmlLooseEquals as it is, with no demand that it be XML, and
    // the first equal item settles the answer.
    for (Object* i : Data(o).items)
        if (XmlLooseEquals(m, Value::Of(i), Arg(a, 0))) return Value::Bool(true);
    return Value::Bool(false);
}
// Joins neighbouring text nodes and removes empty ones, through the whole subtree. Children "a",
// "b", an element and "" end as "ab" and the element.
void Normalize(Machine& m, Object* e, int depth) {
    CheckXmlDepth(m, depth);
    auto& kids = Data(e).children;
    // The index advances only in the branches that keep a node; where one is erased, the next
    // child has taken its slot.
    for (std::size_t k = 0; k < kids.size();) {
        Object* c = kids[k];
        if (Data(c).kind == XmlData::kElement) {
            Normalize(m, c, depth + 1);
            ++k;
        } else if (Data(c).kind == XmlData::kText) {
            // The first text node of a run survives and takes in the values of those after it, so
            // a reference a script holds to it stays part of the tree. The others are unlinked
            // before they are erased.
            while (k + 1 < kids.size() && Data(kids[k + 1]).kind == XmlData::kText) {
                Data(c).value += Data(kids[k + 1]).value;
                Data(kids[k + 1]).parent = nullptr;
                kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(k + 1));
            }
            // Emptiness is judged after the joining, so "" followed by "b" is kept as "b" and only
            // a run with no characters in it disappears.
            if (Data(c).value.empty()) {
                Data(c).parent = nullptr;
                kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(k));
            } else {
                ++k;
            }
        } else {
            ++k;
        }
    }
}
Value NormalizeFn(Machine& m, Value& self, Args&) {
    Object* o = Self(m, self);
    if (o->kind == Object::kXmlList) {
        for (Object* i : Data(o).items)
            if (Data(i).kind == XmlData::kElement) Normalize(m, i, 0);
    } else if (Data(o).kind == XmlData::kElement) {
        Normalize(m, o, 0);
    }
    return self;
}
Value ParentFn(Machine& m, Value& self, Args&) {
    Object* o = Self(m, self);
    if (o->kind == Object::kXml) return Data(o).parent ? Value::Of(Data(o).parent) : Value{};
    // A list's parent is its items' one parent, if they share it.
    Object* parent = nullptr;
    // One item without a parent, or with a different one from the items before it, makes the
    // answer undefined. An empty list skips the loop and is undefined as well.
    for (Object* i : Data(o).items) {
        if (!Data(i).parent || (parent && parent != Data(i).parent)) return {};
        parent = Data(i).parent;
    }
    return parent ? Value::Of(parent) : Value{};
}
Value EnumerableFn(Machine& m, Value& self, Args& a) {
    Object* o = Self(m, self);
    std::string p = m.ToString(Arg(a, 0));
    // A single XML acts as a list of one here, so "0" is its only enumerable property.
    if (o->kind == Object::kXml) return Value::Bool(p == "0");
    char* end = nullptr;
    double d = std::strtod(p.c_str(), &end);
    // The whole string must be read as a number, in range and integral. For a list of 3 items "2"
    // is enumerable, while "3", "1.5", "2x" and "" are not. The range test again stands before the
    // cast.
    return Value::Bool(!p.empty() && end && *end == 0 && d >= 0 && d < static_cast<double>(Data(o).items.size()) &&
                       d == static_cast<double>(static_cast<std::size_t>(d)));
}
Value HasOwnFn(Machine& m, Value& self, Args& a) {
    Object* o = Self(m, self);
    return Value::Bool(XmlHasProperty(m, o, m.PublicName(m.ToString(Arg(a, 0)))));
}

// --- methods of XML ---

const char* KindName(XmlData::Kind k) {
    switch (k) {
    case XmlData::kText: return "text";
    case XmlData::kComment: return "comment";
    case XmlData::kInstruction: return "processing-instruction";
    case XmlData::kAttribute: return "attribute";
    default: return "element";
    }
}

Value NodeKindFn(Machine& m, Value& self, Args&) { return Value::String(KindName(Data(Node(m, self)).kind)); }
Value NameFn(Machine& m, Value& self, Args&) {
    // Node has already settled that there is exactly one node. Text and comments have no name and
    // answer null; an instruction's name is given with an empty uri.
    XmlData& d = Data(Node(m, self));
    if (d.kind == XmlData::kText || d.kind == XmlData::kComment) return Value::Null();
    return Value::Of(NewQName(m, d.kind == XmlData::kInstruction ? "" : d.uri, d.local, false));
}
Value LocalNameFn(Machine& m, Value& self, Args&) {
    XmlData& d = Data(Node(m, self));
    if (d.kind == XmlData::kText || d.kind == XmlData::kComment) return Value::Null();
    return Value::String(d.local);
}
// The namespaces in force at a node: its own declarations, then its ancestors' not shadowed.
std::vector<XmlNsDecl> InScope(Object* o) {
    // The walk goes from the node outwards, so the nearest declaration of a prefix is met first
    // and hides the outer ones. If the parent binds p to "a" and the node binds p to "b", only p
    // for "b" is in the result.
    std::vector<XmlNsDecl> out;
    for (Object* n = o; n; n = Data(n).parent) {
        for (auto& d : Data(n).decls) {
            bool shadowed = false;
            for (auto& x : out)
                if (x.prefix == d.prefix) shadowed = true;
            if (!shadowed) out.push_back(d);
        }
    }
    return out;
}
Value NamespaceFn(Machine& m, Value& self, Args& a) {
    Object* o = Node(m, self);
    XmlData& d = Data(o);
    // An attribute has its namespaces looked up from the element that holds it; a detached one has
    // only itself to start from.
    auto scope = InScope(o->kind == Object::kXml && d.kind == XmlData::kAttribute ? d.parent ? d.parent : o : o);
    // With a prefix argument the question is what that prefix means at this place, so it is
    // answered before the node's kind is looked at: a text node can resolve a prefix through its
    // ancestors. An unknown prefix gives undefined.
    if (!a.empty()) {
        std::string prefix = m.ToString(a[0]);
        for (auto& n : scope)
            if (n.prefix == prefix) return Value::Of(NewNamespace(m, n.prefix, true, n.uri));
        return {};
    }
    if (d.kind == XmlData::kText || d.kind == XmlData::kComment || d.kind == XmlData::kInstruction) return Value::Null();
    // Without a prefix of its own the node takes the first declaration in scope with its uri. With
    // one, the prefix must agree too, since two prefixes may stand for the same uri.
    for (auto& n : scope)
        if (n.uri == d.uri && (!d.hasPrefix || n.prefix == d.prefix)) return Value::Of(NewNamespace(m, n.prefix, true, n.uri));
    // No declaration in scope fits the node's name, so the namespace is built from what the name
    // itself holds.
    return Value::Of(NewNamespace(m, d.hasPrefix ? d.prefix : "", d.hasPrefix, d.uri));
}
Value NamespaceList(Machine& m, const std::vector<XmlNsDecl>& list) {
    std::vector<Value> out;
    for (auto& n : list) out.push_back(Value::Of(NewNamespace(m, n.prefix, n.hasPrefix, n.uri)));
    return Value::Of(m.NewArray(std::move(out)));
}
Value DeclarationsFn(Machine& m, Value& self, Args&) { return NamespaceList(m, Data(Node(m, self)).decls); }
Value InScopeFn(Machine& m, Value& self, Args&) {
    auto scope = InScope(Node(m, self));
    // With nothing declared, the answer is still an array of one: no namespace, under the empty
    // prefix.
    if (scope.empty()) scope.push_back({"", "", true});
    return NamespaceList(m, scope);
}
// Splits an argument into prefix and uri. A Namespace brings both, while a QName or a string
// brings only a uri. False is returned just for a QName that means any namespace, as it has no uri
// to declare, and the callers then leave the node unchanged.
bool NamespaceArg(Machine& m, const Value& v, std::string& prefix, bool& hasPrefix, std::string& uri) {
    if (v.kind == Value::kObject && v.o->kind == Object::kNamespace) {
        uri = v.o->primitive.s;
        prefix = v.o->nsPrefix;
        hasPrefix = v.o->nsPrefixSet;
        return true;
    }
    std::string local;
    bool anyNs = false;
    if (XmlQNameParts(v, uri, local, anyNs)) {
        prefix.clear();
        hasPrefix = false;
        return !anyNs;
    }
    uri = m.ToString(v);
    prefix.clear();
    // The empty uri always goes with the empty prefix, so it counts as prefixed; another string
    // leaves the prefix open.
    hasPrefix = uri.empty();
    return true;
}
Value AddNamespaceFn(Machine& m, Value& self, Args& a) {
    Object* o = Node(m, self);
    std::string prefix, uri;
    bool hasPrefix = false;
    if (!NamespaceArg(m, Arg(a, 0), prefix, hasPrefix, uri) || Data(o).kind != XmlData::kElement) return Value::Of(o);
    auto& decls = Data(o).decls;
    // A namespace without a prefix is recorded with hasPrefix false, and only if this element does
    // not declare the uri yet.
    if (!hasPrefix) {
        for (auto& d : decls)
            if (d.uri == uri) return Value::Of(o);
        decls.push_back({"", uri, false});
        return Value::Of(o);
    }
    // A prefix that is already declared is bound anew instead of added twice: with p bound to "a",
    // adding p for "b" leaves one entry, now for "b".
    for (auto& d : decls)
        if (d.prefix == prefix) {
            d.uri = uri;
            return Value::Of(o);
        }
    decls.push_back({prefix, uri, true});
    return Value::Of(o);
}
Value RemoveNamespaceFn(Machine& m, Value& self, Args& a) {
    Object* o = Node(m, self);
    std::string prefix, uri;
    bool hasPrefix = false;
    if (!NamespaceArg(m, Arg(a, 0), prefix, hasPrefix, uri)) return Value::Of(o);
    // Without a prefix in the argument, declarations match on the uri alone; with one, both must
    // match. Only this node's own list is changed, not those of its ancestors or descendants.
    auto& decls = Data(o).decls;
    // The namespace of the element's own name stays.
    for (std::size_t k = 0; k < decls.size();)
        if (decls[k].uri == uri && (!hasPrefix || decls[k].prefix == prefix) && !(Data(o).uri == uri && Data(o).prefix == decls[k].prefix))
            decls.erase(decls.begin() + static_cast<std::ptrdiff_t>(k));
        else ++k;
    return Value::Of(o);
}
// Declared ahead because setName checks plain names with it.
Value IsXmlNameFn(Machine& m, Value&, Args& a);
Value SetNameFn(Machine& m, Value& self, Args& a) {
    Object* o = Node(m, self);
    XmlData& d = Data(o);
    if (d.kind == XmlData::kText || d.kind == XmlData::kComment) return {};
    std::string uri, local;
    bool anyNs = false;
    if (XmlQNameParts(Arg(a, 0), uri, local, anyNs)) {
        d.local = local;
        // A QName that means any namespace changes only the local name, and so does one given to
        // an instruction.
        if (!anyNs && d.kind != XmlData::kInstruction) {
            // The comparison has to come before the uri is overwritten. A prefix belongs to the
            // old uri, so it is given up when the uri changes and kept when it is the same.
            if (uri != d.uri) d.hasPrefix = false;
            d.uri = uri;
        }
    } else {
        std::string name = m.ToString(Arg(a, 0));
        // The check goes through the native function signature, which takes the receiver and
        // arguments by non-const reference, so both need to be named variables.
        Args check{Value::String(name)};
        Value none;
        if (!m.ToBoolean(IsXmlNameFn(m, none, check))) m.ThrowError("TypeError", 1117, "Invalid XML name: " + name + ".");
        d.local = name;
        // An element named by plain text moves into the default namespace; an attribute or
        // instruction keeps the uri it had.
        if (d.kind == XmlData::kElement) d.uri = Xml(m).defaultNamespace;
    }
    return {};
}
Value SetLocalNameFn(Machine& m, Value& self, Args& a) {
    XmlData& d = Data(Node(m, self));
    if (d.kind == XmlData::kText || d.kind == XmlData::kComment) return {};
    std::string uri, local;
    bool anyNs = false;
    // Only the local part of a QName is used. The node's uri and prefix stay as they are.
    d.local = XmlQNameParts(Arg(a, 0), uri, local, anyNs) ? local : m.ToString(Arg(a, 0));
    return {};
}
Value SetNamespaceFn(Machine& m, Value& self, Args& a) {
    Object* o = Node(m, self);
    XmlData& d = Data(o);
    if (d.kind != XmlData::kElement && d.kind != XmlData::kAttribute) return {};
    std::string prefix, uri;
    bool hasPrefix = false;
    if (!NamespaceArg(m, Arg(a, 0), prefix, hasPrefix, uri)) return {};
    d.uri = uri;
    d.prefix = prefix;
    d.hasPrefix = hasPrefix;
    // Declarations are kept on elements, so an attribute's prefix is declared on the element that
    // holds it. A detached attribute has no holder and gets only its own fields set.
    Object* holder = d.kind == XmlData::kAttribute ? d.parent : o;
    if (holder && hasPrefix) {
        // Only the holder's own list is searched, for the same prefix and uri together. An
        // ancestor's declaration does not count, so the holder may repeat it.
        bool known = false;
        for (auto& n : Data(holder).decls)
            if (n.prefix == prefix && n.uri == uri) known = true;
        if (!known) Data(holder).decls.push_back({prefix, uri, true});
    }
    return {};
}
Value ChildIndexFn(Machine& m, Value& self, Args&) {
    Object* o = Node(m, self);
    XmlData& d = Data(o);
    // An attribute has its element as parent but is not among that element's children, so it has
    // no index.
    if (!d.parent || d.kind == XmlData::kAttribute) return Value::Number(-1);
    auto& kids = Data(d.parent).children;
    for (std::size_t k = 0; k < kids.size(); ++k)
        if (kids[k] == o) return Value::Number(static_cast<double>(k));
    return Value::Number(-1);
}
// What appendChild and its kin add: XML as XmlNodesOf gives it, or the markup a string holds.
std::vector<Object*> ChildNodes(Machine& m, const Value& v) {
    if (IsXmlValue(v)) return XmlNodesOf(m, v);
    // The text is read as a list, so markup with two top-level elements yields two nodes instead
    // of raising 1088.
    Object* parsed = FromText(m, m.ToString(v), true);
    return Data(parsed).items;
}
// Without a movie the version is 0, below kTextAsTextFrom, so text is then parsed as markup.
int MovieVersion(Machine& m) { return m.stage.Movie() ? m.stage.Movie()->version : 0; }
// From this movie version on, text given to appendChild and prependChild stays text.
constexpr int kTextAsTextFrom = 10;
Value AppendChildFn(Machine& m, Value& self, Args& a) {
    Object* o = Node(m, self);
    XmlData& d = Data(o);
    if (d.kind != XmlData::kElement) return Value::Of(o);
    const Value& child = Arg(a, 0);
    if (!IsXmlValue(child) && MovieVersion(m) >= kTextAsTextFrom) {
        // Newer movies add text as the children list's own assignment does: an element named as the
        // last child when that is one, else a text node; markup in it is not parsed.
        Object* text = NewXmlNode(m, XmlData::kText);
        Data(text).value = m.ToString(child);
        Object* node = text;
        // Only the name is taken from the last child: local name, uri and prefix, not its
        // attributes or content. If the last child is an element named item, appending 5 adds
        // another item that holds the text "5".
        if (!d.children.empty() && Data(d.children.back()).kind == XmlData::kElement) {
            const XmlData& last = Data(d.children.back());
            node = NewXmlNode(m, XmlData::kElement);
            Data(node).local = last.local;
            Data(node).uri = last.uri;
            Data(node).prefix = last.prefix;
            Data(node).hasPrefix = last.hasPrefix;
            XmlSplice(m, node, 0, 0, {text});
        }
        XmlSplice(m, o, d.children.size(), 0, {node});
        return Value::Of(o);
    }
    XmlSplice(m, o, d.children.size(), 0, ChildNodes(m, child));
    return Value::Of(o);
}
Value PrependChildFn(Machine& m, Value& self, Args& a) {
    Object* o = Node(m, self);
    if (Data(o).kind != XmlData::kElement) return Value::Of(o);
    const Value& child = Arg(a, 0);
    // Unlike appendChild, this adds the bare text node and does not wrap it in an element named
    // after a neighbour.
    if (!IsXmlValue(child) && MovieVersion(m) >= kTextAsTextFrom) {
        Object* text = NewXmlNode(m, XmlData::kText);
        Data(text).value = m.ToString(child);
        XmlSplice(m, o, 0, 0, {text});
        return Value::Of(o);
    }
    XmlSplice(m, o, 0, 0, ChildNodes(m, child));
    return Value::Of(o);
}
Value InsertChild(Machine& m, Value& self, Args& a, bool after) {
    Object* o = Node(m, self);
    if (Data(o).kind != XmlData::kElement) return {};
    auto& kids = Data(o).children;
    const Value& ref = Arg(a, 0);
    std::size_t at;
    // Without a reference child, insertChildAfter puts the nodes at the front and
    // insertChildBefore puts them at the end.
    if (ref.IsNullish()) {
        at = after ? 0 : kids.size();
    } else {
        // A list of one item stands for that item; any other reference becomes null. The search
        // compares node identity, so an equal copy of a child is not found and nothing is
        // inserted.
        Object* r = IsXml(ref) ? ref.o : IsXmlList(ref) && Data(ref.o).items.size() == 1 ? Data(ref.o).items[0] : nullptr;
        std::size_t k = 0;
        while (k < kids.size() && kids[k] != r) ++k;
        if (!r || k == kids.size()) return {};
        // With children a, b, c and b as the reference, before gives position 1 and after gives
        // position 2.
        at = after ? k + 1 : k;
    }
    // Text is parsed as markup here whatever the movie version; the limit in kTextAsTextFrom is
    // applied by appendChild and prependChild only.
    XmlSplice(m, o, at, 0, ChildNodes(m, Arg(a, 1)));
    return Value::Of(o);
}
Value InsertBeforeFn(Machine& m, Value& self, Args& a) { return InsertChild(m, self, a, false); }
Value InsertAfterFn(Machine& m, Value& self, Args& a) { return InsertChild(m, self, a, true); }
Value ReplaceFn(Machine& m, Value& self, Args& a) {
    Object* o = Node(m, self);
    XmlData& d = Data(o);
    if (d.kind != XmlData::kElement) return Value::Of(o);
    const Value& value = Arg(a, 1);
    // XML is copied before it goes in, so the original stays where it was in its own tree, which
    // may be this one.
    std::vector<Object*> nodes = IsXmlValue(value) ? XmlNodesOf(m, Value::Of(XmlDeepCopy(m, value.o))) : XmlNodesOf(m, value);
    const Value& p = Arg(a, 0);
    double index = p.kind == Value::kNumber ? p.n : -1;
    // A number or a string of digits alone is a position; anything else is a name. So "2" means
    // the third child, while "2a" and "-1" are looked up as names.
    if (p.kind == Value::kNumber || (p.kind == Value::kString && !p.s.empty() && p.s.find_first_not_of("0123456789") == std::string::npos)) {
        if (p.kind == Value::kString) index = std::strtod(p.s.c_str(), nullptr);
        if (index < 0 || index != static_cast<double>(static_cast<std::size_t>(index))) return Value::Of(o);
        std::size_t i = static_cast<std::size_t>(index);
        // With 3 children, index 1 swaps out one child, while index 3 takes out none and only
        // inserts.
        XmlSplice(m, o, i, i < d.children.size() ? 1 : 0, nodes);
        return Value::Of(o);
    }
    XmlName n = NameArg(m, p, false);
    // Replaces the first match and removes the others. For children a, b, a, c, a and the name a,
    // first goes 4, 2, 0 while the nodes at 4 and then 2 are erased; a, b, c remain and the splice
    // swaps the a at 0.
    std::ptrdiff_t first = -1;
    // Going backwards, each erase happens at an index above k, so the children still to be visited
    // keep their positions.
    for (std::size_t k = d.children.size(); k-- > 0;) {
        Object* c = d.children[k];
        // Nodes other than elements are matched only by the full wildcard, which therefore
        // replaces the whole content by the new nodes.
        bool match = Data(c).kind == XmlData::kElement ? n.Matches(Data(c).uri, Data(c).local) : (n.anyName && n.anyNs);
        if (!match) continue;
        if (first >= 0) {
            Data(d.children[static_cast<std::size_t>(first)]).parent = nullptr;
            d.children.erase(d.children.begin() + first);
        }
        first = static_cast<std::ptrdiff_t>(k);
    }
    if (first >= 0) XmlSplice(m, o, static_cast<std::size_t>(first), 1, nodes);
    return Value::Of(o);
}
Value SetChildrenFn(Machine& m, Value& self, Args& a) {
    Object* o = Node(m, self);
    XmlData& d = Data(o);
    if (d.kind != XmlData::kElement) return Value::Of(o);
    // The new nodes are gathered before the old children go. If the text does not parse, the error
    // leaves the element as it was, and the value may itself refer to the current children.
    std::vector<Object*> nodes = ChildNodes(m, Arg(a, 0));
    for (Object* c : d.children) Data(c).parent = nullptr;
    d.children.clear();
    XmlSplice(m, o, 0, 0, nodes);
    return Value::Of(o);
}

// --- settings ---

Value GetIgnoreComments(Machine& m, Value&, Args&) { return Value::Bool(Xml(m).ignoreComments); }
Value SetIgnoreComments(Machine& m, Value&, Args& a) { Xml(m).ignoreComments = m.ToBoolean(Arg(a, 0)); return {}; }
Value GetIgnorePi(Machine& m, Value&, Args&) { return Value::Bool(Xml(m).ignoreProcessingInstructions); }
Value SetIgnorePi(Machine& m, Value&, Args& a) { Xml(m).ignoreProcessingInstructions = m.ToBoolean(Arg(a, 0)); return {}; }
Value GetIgnoreWhite(Machine& m, Value&, Args&) { return Value::Bool(Xml(m).ignoreWhitespace); }
Value SetIgnoreWhite(Machine& m, Value&, Args& a) { Xml(m).ignoreWhitespace = m.ToBoolean(Arg(a, 0)); return {}; }
Value GetPretty(Machine& m, Value&, Args&) { return Value::Bool(Xml(m).prettyPrinting); }
Value SetPretty(Machine& m, Value&, Args& a) { Xml(m).prettyPrinting = m.ToBoolean(Arg(a, 0)); return {}; }
Value GetIndent(Machine& m, Value&, Args&) { return Value::Number(Xml(m).prettyIndent); }
Value SetIndent(Machine& m, Value&, Args& a) {
    int n = Machine::ToInt32(m.ToNumber(Arg(a, 0)));
    // Values outside the range are pulled to its ends: -3 becomes 0 and 100 becomes 64.
    // setSettings keeps the same limits.
    Xml(m).prettyIndent = std::clamp(n, 0, 64);
    return {};
}
// Builds a snapshot: changing the returned object does not change the settings until it is passed
// to setSettings. The state is a parameter so that settings() can pass the live one and
// defaultSettings() a fresh one.
Value SettingsObject(Machine& m, const XmlState& s) {
    Object* o = m.NewObject(Object::kPlain, m.objectClass);
    o->SetDynamic("ignoreComments", Value::Bool(s.ignoreComments));
    o->SetDynamic("ignoreProcessingInstructions", Value::Bool(s.ignoreProcessingInstructions));
    o->SetDynamic("ignoreWhitespace", Value::Bool(s.ignoreWhitespace));
    o->SetDynamic("prettyIndent", Value::Number(s.prettyIndent));
    o->SetDynamic("prettyPrinting", Value::Bool(s.prettyPrinting));
    return Value::Of(o);
}
Value SettingsFn(Machine& m, Value&, Args&) { return SettingsObject(m, Xml(m)); }
// A name markup may use: a letter, '_' or a non-ASCII character first, then those, digits, '.' and '-'.
Value IsXmlNameFn(Machine& m, Value&, Args& a) {
    if (a.empty()) return Value::Bool(false);
    std::string s = m.ToString(a[0]);
    if (s.empty()) return Value::Bool(false);
    for (std::size_t k = 0; k < s.size(); ++k) {
        // The cast matters because isalpha and isdigit are undefined for negative char values.
        // Bytes from 0x80 up count as letters without being decoded, so "a1" passes, while "1a"
        // and "a:b" do not.
        unsigned char c = static_cast<unsigned char>(s[k]);
        bool letter = std::isalpha(c) || c == '_' || c >= 0x80;
        if (k == 0 ? !letter : !(letter || std::isdigit(c) || c == '.' || c == '-')) return Value::Bool(false);
    }
    return Value::Bool(true);
}
Value DefaultSettingsFn(Machine& m, Value&, Args&) { return SettingsObject(m, XmlState{}); }
Value SetSettingsFn(Machine& m, Value&, Args& a) {
    XmlState& s = Xml(m);
    const Value& v = Arg(a, 0);
    // Nothing, null or undefined puts the defaults back; any other value that is not an object changes nothing.
    if (v.kind != Value::kObject && !v.IsNullish()) return {};
    if (v.kind != Value::kObject) {
        // Assigning a fresh state overwrites the whole struct, so what is not a setting is carried
        // over first. Without the class pointers NewQName and XmlCoerce would no longer find their
        // classes. A new field that is not a setting has to be copied here as well.
        XmlState fresh;
        fresh.defaultNamespace = s.defaultNamespace;
        fresh.xmlClass = s.xmlClass;
        fresh.listClass = s.listClass;
        fresh.qnameClass = s.qnameClass;
        s = fresh;
        return {};
    }
    // Only settings of the right type are taken.
    auto flag = [&](const char* name, bool& out) {
        if (Value* x = v.o->FindDynamic(name); x && x->kind == Value::kBool) out = x->b;
    };
    // These names are the ones SettingsObject writes, so the result of settings() can be given
    // back to restore them. A property that is absent leaves its setting unchanged.
    flag("ignoreComments", s.ignoreComments);
    flag("ignoreProcessingInstructions", s.ignoreProcessingInstructions);
    flag("ignoreWhitespace", s.ignoreWhitespace);
    flag("prettyPrinting", s.prettyPrinting);
    if (Value* x = v.o->FindDynamic("prettyIndent"); x && x->kind == Value::kNumber)
        s.prettyIndent = std::clamp(Machine::ToInt32(x->n), 0, 64);
    return {};
}

// --- QName ---

Value QNameConstruct(Machine& m, Value&, Args& a) {
    XmlState& st = Xml(m);
    std::string uri, local;
    bool anyNs = false;
    // With one argument a QName is copied into a new object, and "*" means any name in any
    // namespace. Any other name goes into the default namespace as it stands at this moment.
    if (a.size() < 2) {
        const Value& n = Arg(a, 0);
        if (XmlQNameParts(n, uri, local, anyNs)) return Value::Of(NewQName(m, uri, local, anyNs));
        local = n.kind == Value::kUndefined ? "" : m.ToString(n);
        if (local == "*") return Value::Of(NewQName(m, "", local, true));
        return Value::Of(NewQName(m, st.defaultNamespace, local, false));
    }
    const Value& ns = a[0];
    const Value& n = a[1];
    std::string qu;
    bool qa = false;
    // A QName as the second argument gives only its local name, already filled in by the call. Its
    // uri in qu is dropped, since the first argument decides the namespace.
    if (XmlQNameParts(n, qu, local, qa)) {
    } else {
        local = n.kind == Value::kUndefined ? "" : m.ToString(n);
    }
    // Null and undefined differ here: null means any namespace, while undefined means the default
    // one, except with the name "*", which again means any.
    if (ns.kind == Value::kNull) return Value::Of(NewQName(m, "", local, true));
    if (ns.kind == Value::kUndefined) return Value::Of(NewQName(m, local == "*" ? "" : st.defaultNamespace, local, local == "*"));
    if (ns.kind == Value::kObject && ns.o->kind == Object::kNamespace) return Value::Of(NewQName(m, ns.o->primitive.s, local, false));
    std::string nu, nl;
    bool na = false;
    // A QName given as the namespace lends its uri and its any-namespace flag; its local name is
    // ignored. Any other value is used as a uri in its string form.
    if (XmlQNameParts(ns, nu, nl, na)) return Value::Of(NewQName(m, nu, local, na));
    return Value::Of(NewQName(m, m.ToString(ns), local, false));
}
// Called without new, a single QName comes back as the same object. With other arguments the call
// builds a new one like the constructor.
Value QNameCallFn(Machine& m, Value& self, Args& a) {
    if (a.size() == 1 && a[0].kind == Value::kObject && a[0].o->xml && a[0].o->xml->kind == XmlData::kQName) return a[0];
    return QNameConstruct(m, self, a);
}
// Gives null for a value that is not a QName, which each getter then answers in its own way. The
// data stays owned by the object, so the pointer must not outlive it.
XmlData* QData(Value& self) {
    return self.kind == Value::kObject && self.o->xml && self.o->xml->kind == XmlData::kQName ? self.o->xml.get() : nullptr;
}
Value QNameLocal(Machine&, Value& self, Args&) {
    XmlData* d = QData(self);
    return d ? Value::String(d->local) : Value::String("");
}
Value QNameUri(Machine&, Value& self, Args&) {
    XmlData* d = QData(self);
    // Null stands for any namespace, as distinct from the empty string, which is no namespace.
    if (!d || d->anyNs) return Value::Null();
    return Value::String(d->uri);
}
Value QNameToString(Machine& m, Value& self, Args&) {
    XmlData* d = QData(self);
    if (!d) m.ThrowError("TypeError", 1004, "Method QName.prototype.toString was invoked on an incompatible object.");
    // The three forms are "*::b" for any namespace, "b" for none and "a::b" for the uri "a".
    if (d->anyNs) return Value::String("*::" + d->local);
    if (d->uri.empty()) return Value::String(d->local);
    return Value::String(d->uri + "::" + d->local);
}

// A namespace's uri and prefix are its own properties.
Value NamespaceHasOwn(Machine& m, Value& self, Args& a) {
    std::string name = m.ToString(Arg(a, 0));
    if (name == "uri" || name == "prefix") return Value::Bool(true);
    // Other names go to the hasOwnProperty found on Object's prototype. It is looked up on each
    // call, so a replacement set there later is the one used.
    Value* fn = m.objectClass->prototype->FindDynamic("hasOwnProperty");
    if (!fn) return Value::Bool(false);
    return m.Call(*fn, self, a);
}

}  // namespace

void InstallXml(Machine& m) {
    // A new library starts from the default settings.
    m.xmlState = std::make_shared<XmlState>();
    // The state holds the three classes beside the settings, and they are stored as each one is
    // made because NewQName and XmlCoerce read them from there.
    XmlState& st = Xml(m);
    Klass* object = m.objectClass;
    Klass* xml = st.xmlClass = m.NativeClass("", "XML", object, Native::kObject, nullptr, false);
    xml->construct = XmlConstruct;
    xml->call = XmlCallFn;
    Klass* list = st.listClass = m.NativeClass("", "XMLList", object, Native::kObject, nullptr, false);
    list->construct = ListConstruct;
    list->call = ListCallFn;
    Klass* qname = st.qnameClass = m.NativeClass("", "QName", object, Native::kObject, nullptr);
    qname->construct = QNameConstruct;
    qname->call = QNameCallFn;
    m.NativeGetter(qname, "localName", QNameLocal);
    m.NativeGetter(qname, "uri", QNameUri);
    m.NativeMethod(qname, "toString", QNameToString);
    m.NativeMethod(qname, "valueOf", ValueOfFn);

    const std::pair<const char*, NativeFn> both[] = {
        {"attribute", AttributeFn}, {"attributes", AttributesFn}, {"child", ChildFn}, {"children", ChildrenFn},
        {"elements", ElementsFn}, {"text", TextFn}, {"comments", CommentsFn}, {"processingInstructions", InstructionsFn},
        {"descendants", DescendantsFn}, {"length", LengthFn}, {"copy", CopyFn}, {"toString", ToStringFn},
        {"toXMLString", ToXmlStringFn}, {"valueOf", ValueOfFn}, {"toJSON", ToJsonFn}, {"hasSimpleContent", SimpleFn},
        {"hasComplexContent", ComplexFn}, {"contains", ContainsFn}, {"normalize", NormalizeFn}, {"parent", ParentFn},
        {"propertyIsEnumerable", EnumerableFn}, {"hasOwnProperty", HasOwnFn},
    };
    // One function object serves both prototypes.
    for (auto [name, fn] : both) {
        // The method must be on XML's prototype before the next line runs, as that line looks it
        // up and uses the result without a null check.
        m.NativeMethod(xml, name, fn);
        list->prototype->SetDynamic(name, *xml->prototype->FindDynamic(name));
    }
    const std::pair<const char*, NativeFn> single[] = {
        {"nodeKind", NodeKindFn}, {"name", NameFn}, {"localName", LocalNameFn}, {"namespace", NamespaceFn},
        {"namespaceDeclarations", DeclarationsFn}, {"inScopeNamespaces", InScopeFn}, {"addNamespace", AddNamespaceFn},
        {"removeNamespace", RemoveNamespaceFn}, {"setName", SetNameFn}, {"setLocalName", SetLocalNameFn},
        {"setNamespace", SetNamespaceFn}, {"childIndex", ChildIndexFn}, {"appendChild", AppendChildFn},
        {"prependChild", PrependChildFn}, {"insertChildBefore", InsertBeforeFn}, {"insertChildAfter", InsertAfterFn},
        {"replace", ReplaceFn}, {"setChildren", SetChildrenFn},
    };
    // These go on XML's prototype only. Their functions take the receiver through Node, so a list
    // of one item is accepted and a longer or empty one raises the type error.
    for (auto [name, fn] : single) m.NativeMethod(xml, name, fn);

    struct Setting {
        const char* name;
        NativeFn get, set;
    };
    for (auto s : {Setting{"ignoreComments", GetIgnoreComments, SetIgnoreComments},
                   Setting{"ignoreProcessingInstructions", GetIgnorePi, SetIgnorePi},
                   Setting{"ignoreWhitespace", GetIgnoreWhite, SetIgnoreWhite},
                   Setting{"prettyPrinting", GetPretty, SetPretty}, Setting{"prettyIndent", GetIndent, SetIndent}}) {
        m.NativeGetter(xml, s.name, s.get, true);
        m.NativeSetter(xml, s.name, s.set, true);
    }
    // The static methods answer in the builtin namespace too, as code compiled against it names them.
    for (auto [name, fn] : {std::pair<const char*, NativeFn>{"settings", SettingsFn}, {"setSettings", SetSettingsFn},
                            {"defaultSettings", DefaultSettingsFn}}) {
        m.NativeMethod(xml, name, fn, true);
        // The second entry is a binding in the class object's traits with the same native
        // function, so both ways of naming the method run the same code.
        Binding& b = xml->classObject->traits->Add(name, Ns{0x08, "http://adobe.com/AS3/2006/builtin", 0});
        b.kind = Binding::kMethod;
        b.method.native = fn;
    }
    // The global function and setName share one implementation, so a plain name is accepted by
    // setName exactly when isXMLName answers true for it.
    m.NativeGlobalFunction("isXMLName", IsXmlNameFn);
    m.NativeMethod(m.namespaceClass, "hasOwnProperty", NamespaceHasOwn);
}

}  // namespace vorlane::swf::avm2

namespace vorlane::swf::avm2 {

// The result tells whether the class was XML or XMLList. On false, out is left untouched and the
// caller has to convert the value itself.
bool XmlCoerce(Machine& m, const Value& v, Klass* k, Value& out) {
    XmlState& st = Xml(m);
    // The null test stands first so that a missing class cannot match a class pointer in the state
    // that is still null.
    if (!k || (k != st.xmlClass && k != st.listClass)) return false;
    // No copy is asked for, so a value that already has the wanted type keeps its identity, and
    // changes made through the coerced reference reach the original.
    out = k == st.xmlClass ? ToXml(m, v, false) : ToXmlList(m, v, false);
    return true;
}

}  // namespace vorlane::swf::avm2
