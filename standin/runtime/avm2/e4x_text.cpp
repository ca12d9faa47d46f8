// E4X text: the parser that turns markup into XML nodes and the printer that
// writes them back as toXMLString does. The parser keeps its open elements on
// a stack of its own (no recursion), counts a machine step per node and stops
// at kMaxXmlDepth, so no document can exhaust the native stack; the errors it
// throws are the reference's TypeErrors with their ids and texts.
#include <algorithm>
#include <cctype>

#include "runtime/avm2/e4x.h"

namespace vorlane::swf::avm2 {

// Converts between E4X markup and XML node trees, and also copies trees and decides when a node's
// string form is bare text. Parsing starts in ParseXmlContent, which makes an unnamed root, binds
// the default namespace on it and lets Parser hang nodes beneath it while open and tags grow and
// shrink in step. Printing goes from XmlToXmlString through Printer's Top to the recursive Node,
// which passes the namespace declarations in view down the tree and appends to the shared out.
// XmlToString returns plain text for simple content and falls back on that printer for the rest.
std::string EscapeText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

// Printer writes attribute values between double quotes, so the double quote is escaped and the
// apostrophe can stay. Line breaks and tabs become character references because an XML reader
// normalizes literal ones in an attribute to spaces.
std::string EscapeAttr(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"') out += "&quot;";
        else if (c == '<') out += "&lt;";
        else if (c == '&') out += "&amp;";
        else if (c == '\n') out += "&#xA;";
        else if (c == '\r') out += "&#xD;";
        else if (c == '\t') out += "&#x9;";
        else out += c;
    }
    return out;
}

namespace {

// XML binds the xml prefix to this URI without a declaration, so Resolve answers with it directly
// and PrefixFor writes the prefix without declaring it.
const char* const kXmlPrefixUri = "http://www.w3.org/XML/1998/namespace";

// These four are exactly XML's white space characters; std::isspace would add form feed and
// vertical tab and depend on the locale.
bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& s) {
    // The second loop stops at a, so a string of nothing but spaces ends with a equal to b and
    // gives an empty result.
    std::size_t a = 0, b = s.size();
    while (a < b && Space(s[a])) ++a;
    while (b > a && Space(s[b - 1])) --b;
    return s.substr(a, b - a);
}

void AppendUtf8(std::string& out, std::uint32_t c) {
    // The lead byte carries the length and each following byte six more bits. For example 0x20AC
    // takes the three-byte branch and gives E2 82 AC.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Character and the five predefined entity references; an unknown one stays as written.
std::string Unescape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        std::size_t end = s.find(';', i);
        // A reference is looked for only within a short reach, so a stray ampersand far ahead of
        // some semicolon stays text. The longest useful form, &#x10FFFF;, has its semicolon at
        // distance 9 and fits well inside the limit of 12.
        if (end == std::string::npos || end - i > 12) {
            out += s[i];
            continue;
        }
        std::string ent = s.substr(i + 1, end - i - 1);
        std::string rep;
        if (ent == "lt") rep = "<";
        else if (ent == "gt") rep = ">";
        else if (ent == "amp") rep = "&";
        else if (ent == "quot") rep = "\"";
        else if (ent == "apos") rep = "'";
        else if (ent.size() > 1 && ent[0] == '#') {
            bool hex = ent[1] == 'x' || ent[1] == 'X';
            std::uint32_t c = 0;
            // At least one digit must follow # or #x, otherwise the reference counts as unknown
            // and is copied as written.
            bool ok = ent.size() > (hex ? 2u : 1u);
            for (std::size_t k = hex ? 2 : 1; k < ent.size() && ok; ++k) {
                char d = ent[k];
                int v = d >= '0' && d <= '9' ? d - '0'
                        : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                        : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
                if (v < 0) ok = false;
                else c = c * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
                // Checking after each digit also keeps c from wrapping: it is at most 0x10FFFF
                // before the next multiplication, so the largest value reached here is 0x10FFFFFF,
                // which fits in 32 bits.
                if (c > 0x10FFFF) ok = false;
            }
            if (ok) AppendUtf8(rep, c);
        }
        // An empty rep means that nothing was recognized. Only the ampersand is copied, and the
        // loop then goes on through the following characters as ordinary text.
        if (rep.empty()) {
            out += s[i];
            continue;
        }
        out += rep;
        // Leaves i on the semicolon, which the loop's increment steps over. The replacement is not
        // scanned again, so &amp;lt; becomes the four characters &lt; and not a bare less-than
        // sign.
        i = end;
    }
    return out;
}

// Callers go on as if the failed condition were impossible, for instance by using a find result
// without a second check, so this must not return.
[[noreturn]] void Fail(Machine& m, int id, const std::string& text) { m.ThrowError("TypeError", id, text); }

// The struct is an aggregate that ParseXmlContent fills by position, so the order of the fields
// matters. It keeps a reference to the text, which must outlive it. open and tags have the same
// length, and entry 0 of both stands for the root and is not popped.
struct Parser {
    Machine& m;
    const std::string& s;
    std::size_t i = 0;
    XmlState& st;
    std::vector<Object*> open;  // open[0] is the parent the content is parsed into
    std::vector<std::string> tags;  // each open element's tag as written

    // Callers make sure that i is inside the text, since compare throws for a start past the end.
    // Near the end a shorter remainder simply compares unequal.
    bool At(const char* lit) const { return s.compare(i, std::char_traits<char>::length(lit), lit) == 0; }
    // A CDATA section's keyword is read in any case.
    bool AtCdata() const {
        static const char kOpen[] = "<![CDATA[";
        // sizeof counts the terminating zero, hence the minus one. Without this test the loop
        // below could read beyond the end of the text.
        if (s.size() - i < sizeof kOpen - 1) return false;
        for (std::size_t k = 0; k + 1 < sizeof kOpen; ++k)
            if (std::toupper(static_cast<unsigned char>(s[i + k])) != kOpen[k]) return false;
        return true;
    }

    // The URI a prefix ("" the default) is bound to by the element being made or its open ancestors.
    bool Resolve(const std::vector<XmlNsDecl>& own, const std::string& prefix, std::string& uri) const {
        // Tested ahead of the declarations, so markup that declares xml itself cannot change what
        // the prefix means.
        if (prefix == "xml") {
            uri = kXmlPrefixUri;
            return true;
        }
        // The element being made is not on open yet, so its own declarations come in separately
        // and win over those of its ancestors.
        for (auto& d : own)
            if (d.hasPrefix && d.prefix == prefix) return uri = d.uri, true;
        // Goes from the innermost element outwards, so the nearest declaration of a prefix
        // decides. The walk ends at open[0], whose declaration supplies the default namespace for
        // unprefixed elements.
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            for (auto& d : Data(*it).decls)
                if (d.hasPrefix && d.prefix == prefix) return uri = d.uri, true;
        // An unbound empty prefix means no namespace, which is valid; for another unbound prefix
        // the false result makes StartTag throw.
        if (prefix.empty()) return uri.clear(), true;
        return false;
    }

    // Cuts a qualified name at its single colon: a:b gives prefix a and local b, while plain b
    // gives an empty prefix. A second colon or an empty half, as in a:b:c, :b or a:, throws.
    static void Split(Machine& m, const std::string& qname, std::string& prefix, std::string& local) {
        std::size_t colon = qname.find(':');
        if (colon == std::string::npos) {
            prefix.clear();
            local = qname;
            return;
        }
        if (qname.find(':', colon + 1) != std::string::npos || colon == 0 || colon + 1 == qname.size())
            Fail(m, 1084, "Element or attribute (\"" + qname + "\") does not match QName production: QName::=(NCName':')?NCName.");
        prefix = qname.substr(0, colon);
        local = qname.substr(colon + 1);
    }

    // Links child and parent in both directions under the innermost open element. Attributes do
    // not come through here: StartTag links them itself, so they appear in attributes and not in
    // children.
    void Add(Object* node) {
        m.Step();
        Object* parent = open.back();
        Data(node).parent = parent;
        Data(parent).children.push_back(node);
    }

    void Text(std::string text, bool cdata) {
        // CDATA content is literal: it is neither unescaped nor trimmed, and it makes a node even
        // when empty.
        if (!cdata) text = Unescape(text);
        // Trimming follows unescaping, so white space written as a character reference goes too:
        // with ignoreWhitespace on, " &#32;a" becomes "a".
        if (st.ignoreWhitespace && !cdata) text = Trim(text);
        // This drops the indentation between elements, which trimming has just reduced to nothing.
        // With ignoreWhitespace off such runs are kept as text nodes.
        if (text.empty() && !cdata) return;
        Object* t = NewXmlNode(m, XmlData::kText);
        Data(t).value = std::move(text);
        Data(t).cdata = cdata;
        Add(t);
    }

    // Reads up to a delimiter without judging the characters of the name. An empty result means
    // that i already stood on a delimiter or at the end, and StartTag rejects it, which also keeps
    // its attribute loop from spinning in place.
    std::string ReadName() {
        std::size_t a = i;
        while (i < s.size() && !Space(s[i]) && s[i] != '>' && s[i] != '/' && s[i] != '=' && s[i] != '<' && s[i] != '?')
            ++i;
        return s.substr(a, i - a);
    }
    void SkipSpace() {
        while (i < s.size() && Space(s[i])) ++i;
    }

    // Works in stages: first the whole tag is read as raw names and values, then its xmlns
    // declarations are collected, and then the element and its attributes are resolved. The order
    // is needed because a declaration may follow its use, as in <p:a p:x="1" xmlns:p="u"/>.
    void StartTag() {
        ++i;  // '<'
        std::string tag = ReadName();
        if (tag.empty()) Fail(m, 1090, "XML parser failure: element is malformed.");
        std::vector<std::pair<std::string, std::string>> attrs;
        bool selfClosing = false;
        for (;;) {
            SkipSpace();
            if (i >= s.size()) Fail(m, 1090, "XML parser failure: element is malformed.");
            if (s[i] == '>') {
                ++i;
                break;
            }
            // A slash not followed by > falls through to ReadName, which returns an empty name
            // there, and the tag is rejected as malformed.
            if (At("/>")) {
                i += 2;
                selfClosing = true;
                break;
            }
            std::string an = ReadName();
            SkipSpace();
            if (an.empty() || i >= s.size() || s[i] != '=') Fail(m, 1090, "XML parser failure: element is malformed.");
            ++i;
            SkipSpace();
            if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) Fail(m, 1090, "XML parser failure: element is malformed.");
            // Only the same quote character ends the value, so the other kind may appear inside
            // it.
            char q = s[i++];
            std::size_t end = s.find(q, i);
            if (end == std::string::npos) Fail(m, 1095, "XML parser failure: Unterminated attribute.");
            // Unescaping comes after the closing quote is found, so a &quot; within the value does
            // not end it early.
            attrs.emplace_back(an, Unescape(s.substr(i, end - i)));
            i = end + 1;
        }
        Object* e = NewXmlNode(m, XmlData::kElement);
        // The reference is used across the NewXmlNode calls for the attributes below, so it relies
        // on a node's data staying in place while other nodes are made.
        XmlData& d = Data(e);
        for (auto& [an, av] : attrs) {
            if (an == "xmlns") {
                // An empty value is accepted here: xmlns="" puts the unprefixed names below it
                // back in no namespace.
                d.decls.push_back({"", av, true});
            } else if (an.compare(0, 6, "xmlns:") == 0) {
                std::string p = an.substr(6);
                // A prefix, unlike the default namespace, cannot be bound to an empty URI.
                if (av.empty()) Fail(m, 1098, "Illegal prefix " + p + " for no namespace.");
                d.decls.push_back({p, av, true});
            }
        }
        std::string prefix, local;
        Split(m, tag, prefix, local);
        if (!Resolve(d.decls, prefix, d.uri)) Fail(m, 1083, "The prefix \"" + prefix + "\" for element \"" + local + "\" is not bound.");
        d.local = local;
        d.prefix = prefix;
        // Set even for an empty prefix: it records that the prefix is known, and PrefixFor then
        // tries that one first.
        d.hasPrefix = true;
        for (auto& [an, av] : attrs) {
            if (an == "xmlns" || an.compare(0, 6, "xmlns:") == 0) continue;
            std::string ap, al, au;
            Split(m, an, ap, al);
            // An unprefixed attribute skips the lookup and keeps an empty URI, because a default
            // namespace applies to elements and not to attributes.
            if (!ap.empty() && !Resolve(d.decls, ap, au))
                Fail(m, 1083, "The prefix \"" + ap + "\" for element \"" + al + "\" is not bound.");
            // Compares resolved names, not the spelling. With a and b both bound to u, a:x and b:x
            // on one element are the same attribute and throw.
            for (Object* other : d.attributes)
                if (Data(other).local == al && Data(other).uri == au)
                    Fail(m, 1104, "Attribute \"" + an + "\" was already specified for element \"" + tag + "\".");
            Object* a = NewXmlNode(m, XmlData::kAttribute);
            XmlData& ad = Data(a);
            ad.local = al;
            ad.uri = au;
            ad.prefix = ap;
            ad.hasPrefix = true;
            ad.value = av;
            ad.parent = e;
            d.attributes.push_back(a);
        }
        // Must precede the push below, since Add takes the parent from the top of open.
        Add(e);
        if (!selfClosing) {
            // open includes the root, so kMaxXmlDepth elements may be open at once and the next
            // one to be opened fails. The argument is one past the limit, so the check is certain
            // to throw.
            if (open.size() > static_cast<std::size_t>(kMaxXmlDepth)) CheckXmlDepth(m, kMaxXmlDepth + 1);
            open.push_back(e);
            tags.push_back(tag);
        }
    }

    void EndTag() {
        i += 2;
        std::size_t end = s.find('>', i);
        if (end == std::string::npos) Fail(m, 1090, "XML parser failure: element is malformed.");
        // The name ends the tag's text: what follows it up to '>' is not read.
        std::size_t nameEnd = i;
        while (nameEnd < end && !Space(s[nameEnd]) && s[nameEnd] != '/') ++nameEnd;
        // The tag is compared as written, not by namespace: an element opened as a:x must be
        // closed as a:x even if another prefix has the same URI.
        std::string tag = s.substr(i, nameEnd - i);
        i = end + 1;
        // With only the root left on open there is no element for this end tag to close.
        if (open.size() < 2) Fail(m, 1088, "The markup in the document following the root element must be well-formed.");
        if (tag != tags.back())
            Fail(m, 1085, "The element type \"" + tags.back() + "\" must be terminated by the matching end-tag \"</" + tags.back() + ">\".");
        open.pop_back();
        tags.pop_back();
    }

    // Dispatches on what stands at i, and each branch either moves i forward or throws. Comments
    // and CDATA must be tested before the general <! case, because they begin with the same two
    // characters.
    void Run() {
        while (i < s.size()) {
            if (s[i] != '<') {
                std::size_t end = s.find('<', i);
                if (end == std::string::npos) end = s.size();
                // A text run ends at the next <, so a comment splits it even when comments are
                // ignored: a<!--x-->b gives two text nodes.
                Text(s.substr(i, end - i), false);
                i = end;
            } else if (At("<!--")) {
                // The search starts after the opening four characters, so the dashes of <!--> do
                // not serve as its end as well.
                std::size_t end = s.find("-->", i + 4);
                if (end == std::string::npos) Fail(m, 1094, "XML parser failure: Unterminated comment.");
                if (!st.ignoreComments) {
                    Object* c = NewXmlNode(m, XmlData::kComment);
                    Data(c).value = s.substr(i + 4, end - i - 4);
                    Add(c);
                }
                i = end + 3;
            } else if (AtCdata()) {
                std::size_t end = s.find("]]>", i + 9);
                if (end == std::string::npos) Fail(m, 1091, "XML parser failure: Unterminated CDATA section.");
                Text(s.substr(i + 9, end - i - 9), true);
                i = end + 3;
            } else if (At("<!")) {
                // A document type declaration, skipped with its internal subset.
                int brackets = 0;
                // A > inside square brackets does not end the declaration. In <!DOCTYPE a
                // [<!ELEMENT a ANY>]> the first > is met with brackets at 1 and passed over, the
                // last with brackets at 0.
                std::size_t k = i + 2;
                for (; k < s.size(); ++k) {
                    if (s[k] == '[') ++brackets;
                    else if (s[k] == ']') --brackets;
                    else if (s[k] == '>' && brackets <= 0) break;
                }
                if (k >= s.size()) Fail(m, 1093, "XML parser failure: Unterminated DOCTYPE declaration.");
                i = k + 1;
            } else if (At("<?")) {
                std::size_t end = s.find("?>", i + 2);
                std::size_t a = i + 2, b = a;
                while (b < s.size() && !Space(s[b]) && s.compare(b, 2, "?>") != 0) ++b;
                // The target is cut out before the missing end is reported, because it decides
                // which of the two errors applies. Lower case serves that test only; the node
                // keeps the spelling.
                std::string target = s.substr(a, b - a);
                std::string lower = target;
                std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                if (end == std::string::npos)
                    Fail(m, lower == "xml" ? 1092 : 1097,
                         lower == "xml" ? "XML parser failure: Unterminated XML declaration."
                                        : "XML parser failure: Unterminated processing instruction.");
                // The XML declaration makes no node under either setting.
                if (lower != "xml" && !st.ignoreProcessingInstructions) {
                    while (b < end && Space(s[b])) ++b;
                    Object* p = NewXmlNode(m, XmlData::kInstruction);
                    Data(p).local = target;
                    Data(p).value = s.substr(b, end - b);
                    Add(p);
                }
                i = end + 2;
            } else if (At("</")) {
                EndTag();
            } else {
                StartTag();
            }
        }
        // Input ended with elements still open. The error names the innermost one, since that is
        // the one whose end tag was due next.
        if (open.size() > 1)
            Fail(m, 1085, "The element type \"" + tags.back() + "\" must be terminated by the matching end-tag \"</" + tags.back() + ">\".");
    }
};

// Collects the whole output in out. Node works by native recursion, unlike the parser, and
// therefore checks its depth on entry.
struct Printer {
    Machine& m;
    XmlState& st;
    std::string out;

    // The prefix to write a name in: that of the outermost declaration in view binding its URI (as the
    // reference has it, even when an inner one rebinds that prefix); else a new declaration, the default
    // one when that is free, else a made-up prefix.
    std::string PrefixFor(const XmlData& d, std::vector<XmlNsDecl>& inView, std::vector<XmlNsDecl>& declare) {
        // A name in no namespace is written bare and adds no declaration.
        if (d.uri.empty()) return "";
        if (d.uri == kXmlPrefixUri) return "xml";
        for (auto& n : inView)
            if (n.uri == d.uri) return n.prefix;
        // A prefix counts as taken if something in view binds it, except for the empty prefix
        // bound to no namespace, which may still be given to a URI as the default.
        auto taken = [&](const std::string& p) {
            for (auto& x : inView)
                if (x.prefix == p && !(p.empty() && x.uri.empty())) return true;
            return false;
        };
        std::string prefix = d.hasPrefix ? d.prefix : "";
        if (taken(prefix)) {
            prefix = "aaa";
            // Counts through three-letter prefixes in base 26: n = 0 gives aaa, n = 1 gives aab
            // and n = 27 gives abb, until one is free.
            for (int n = 0; taken(prefix) && n < 26 * 26 * 26; ++n)
                prefix = std::string{static_cast<char>('a' + n / 676 % 26), static_cast<char>('a' + n / 26 % 26), static_cast<char>('a' + n % 26)};
        }
        XmlNsDecl decl{prefix, d.uri, true};
        // Recording the choice in inView lets later attributes and the children reuse it, while
        // declare makes the start tag write it.
        inView.push_back(decl);
        declare.push_back(decl);
        return prefix;
    }

    void Indent(int n) {
        // The clamp matters because a negative count cast to size_t would ask for an enormous
        // string.
        if (st.prettyPrinting) out.append(static_cast<std::size_t>(std::max(0, n)), ' ');
    }

    // A node printed on its own declares every namespace in force where it stands.
    void Top(Object* o) {
        const XmlData& d = Data(o);
        if (d.kind != XmlData::kElement || !d.parent) return Node(o, {}, 0, 0);
        std::vector<XmlNsDecl> inherited;
        // Goes from the nearest ancestor outwards and keeps the first binding of each prefix. If
        // the parent binds p to u1 and the grandparent to u2, only u1 is inherited.
        for (Object* a = d.parent; a; a = Data(a).parent) {
            for (auto& n : Data(a).decls) {
                bool shadowed = false;
                for (auto& own : d.decls)
                    if (own.prefix == n.prefix) shadowed = true;
                for (auto& x : inherited)
                    if (x.prefix == n.prefix) shadowed = true;
                if (!shadowed) inherited.push_back(n);
            }
        }
        Node(o, {}, 0, 0, &inherited);
    }

    void Node(Object* o, const std::vector<XmlNsDecl>& ancestors, int indent, int depth,
              const std::vector<XmlNsDecl>* inherited = nullptr) {
        CheckXmlDepth(m, depth);
        m.Step();
        const XmlData& d = Data(o);
        switch (d.kind) {
        case XmlData::kText:
            Indent(indent);
            if (d.cdata) out += "<![CDATA[" + d.value + "]]>";
            else out += EscapeText(st.prettyPrinting ? Trim(d.value) : d.value);
            return;
        // An attribute printed by itself is just its escaped value; its name and quotes are
        // written by the owning element's branch below.
        case XmlData::kAttribute: out += EscapeAttr(d.value); return;
        case XmlData::kComment:
            Indent(indent);
            out += "<!--" + d.value + "-->";
            return;
        case XmlData::kInstruction:
            Indent(indent);
            out += "<?" + d.local + " " + d.value + "?>";
            return;
        default: break;
        }
        Indent(indent);
        // Each element works on its own copy, so what it declares reaches its children but not its
        // siblings.
        std::vector<XmlNsDecl> inView = ancestors, declare;
        std::vector<XmlNsDecl> own = d.decls;
        if (inherited)
            for (auto& n : *inherited)
                if (!(n.prefix.empty() && n.uri.empty())) own.push_back(n);
        // A declaration that an ancestor already made with the same prefix and URI is not
        // repeated.
        for (auto& n : own) {
            bool known = false;
            for (auto& a : ancestors)
                if (a.prefix == n.prefix && a.uri == n.uri) known = true;
            if (!known) {
                inView.push_back(n);
                declare.push_back(n);
            }
        }
        std::string prefix = PrefixFor(d, inView, declare);
        std::vector<std::string> attrPrefixes;
        // All prefixes are chosen before the tag is written, because PrefixFor may still add to
        // declare, which is printed after the attributes.
        for (Object* a : d.attributes) attrPrefixes.push_back(PrefixFor(Data(a), inView, declare));
        std::string name = prefix.empty() ? d.local : prefix + ":" + d.local;
        out += "<" + name;
        for (std::size_t k = 0; k < d.attributes.size(); ++k) {
            const XmlData& ad = Data(d.attributes[k]);
            out += " " + (attrPrefixes[k].empty() ? ad.local : attrPrefixes[k] + ":" + ad.local) + "=\"" + EscapeAttr(ad.value) + "\"";
        }
        for (auto& n : declare) out += n.prefix.empty() ? " xmlns=\"" + EscapeAttr(n.uri) + "\"" : " xmlns:" + n.prefix + "=\"" + EscapeAttr(n.uri) + "\"";
        if (d.children.empty()) {
            out += "/>";
            return;
        }
        out += ">";
        // A single text child stays on the line of its tags, as in <a>x</a>; its indent of 0 adds
        // no spaces. Other children each get a line.
        bool indentChildren = st.prettyPrinting && (d.children.size() > 1 || Data(d.children[0]).kind != XmlData::kText);
        int next = indentChildren ? indent + st.prettyIndent : 0;
        for (Object* c : d.children) {
            if (indentChildren) out += "\n";
            Node(c, inView, next, depth + 1);
        }
        if (indentChildren) {
            out += "\n";
            Indent(indent);
        }
        out += "</" + name + ">";
    }
};

}  // namespace

// The one limit shared by parsing, printing and copying. A depth equal to kMaxXmlDepth still
// passes.
void CheckXmlDepth(Machine& m, int depth) {
    if (depth > kMaxXmlDepth) m.ThrowError("Error", 1023, "Stack overflow occurred.");
}

Object* ParseXmlContent(Machine& m, const std::string& text) {
    XmlState& st = Xml(m);
    Object* root = NewXmlNode(m, XmlData::kElement);
    // Declaring the default namespace on the root lets Resolve find it like an ordinary ancestor
    // declaration.
    Data(root).decls.push_back({"", st.defaultNamespace, true});
    Parser p{m, text, 0, st, {root}, {""}};
    p.Run();
    // The caller gets the unnamed root; the parsed top-level nodes are its children, and there may
    // be none or several.
    return root;
}

std::string XmlToXmlString(Machine& m, Object* o) {
    Printer p{m, Xml(m), {}};
    if (o->kind == Object::kXmlList) {
        const auto& items = Data(o).items;
        // Items go on lines of their own whether or not the printing is pretty.
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (k) p.out += "\n";
            p.Top(items[k]);
        }
    } else {
        p.Top(o);
    }
    m.CheckString(p.out);
    return p.out;
}

// An empty list is simple, a list of one answers for its item, and a longer one is simple if no
// item is an element. An element is simple when it has no child elements, so <a>x<!--c--></a>
// still counts.
bool XmlHasSimpleContent(Object* o) {
    const XmlData& d = Data(o);
    if (o->kind == Object::kXmlList) {
        if (d.items.empty()) return true;
        if (d.items.size() == 1) return XmlHasSimpleContent(d.items[0]);
        for (Object* i : d.items)
            if (Data(i).kind == XmlData::kElement) return false;
        return true;
    }
    if (d.kind == XmlData::kComment || d.kind == XmlData::kInstruction) return false;
    if (d.kind != XmlData::kElement) return true;
    for (Object* c : d.children)
        if (Data(c).kind == XmlData::kElement) return false;
    return true;
}

std::string XmlToString(Machine& m, Object* o) {
    const XmlData& d = Data(o);
    if (o->kind == Object::kXmlList) {
        if (!XmlHasSimpleContent(o)) return XmlToXmlString(m, o);
        std::string s;
        // Text is joined without separators: a list of <a>1</a> and <a>2</a> gives 12.
        for (Object* i : d.items)
            if (Data(i).kind != XmlData::kComment && Data(i).kind != XmlData::kInstruction) s += XmlToString(m, i);
        m.CheckString(s);
        return s;
    }
    // The stored value is returned unescaped, so a text a<b comes back as it is, where
    // XmlToXmlString would write a&lt;b.
    if (d.kind == XmlData::kText || d.kind == XmlData::kAttribute) return d.value;
    if (!XmlHasSimpleContent(o)) return XmlToXmlString(m, o);
    if (d.kind != XmlData::kElement) return XmlToXmlString(m, o);
    std::string s;
    // Just the text children count: <a>x<!--c-->y</a> gives xy, and <a/> gives an empty string.
    for (Object* c : d.children)
        if (Data(c).kind == XmlData::kText) s += Data(c).value;
    return s;
}

Object* XmlDeepCopy(Machine& m, Object* o, int depth) {
    CheckXmlDepth(m, depth);
    m.Step();
    if (o->kind == Object::kXmlList) {
        // The copied list points at the same target as the original; only the items are
        // duplicated.
        Object* l = NewXmlList(m, Data(o).target);
        Data(l).targetName = Data(o).targetName;
        Data(l).hasTargetName = Data(o).hasTargetName;
        for (Object* i : Data(o).items) Data(l).items.push_back(XmlDeepCopy(m, i, depth + 1));
        return l;
    }
    Object* c = NewXmlNode(m, Data(o).kind);
    XmlData& d = Data(c);
    const XmlData& s = Data(o);
    d.uri = s.uri;
    d.local = s.local;
    d.prefix = s.prefix;
    d.hasPrefix = s.hasPrefix;
    d.cdata = s.cdata;
    d.value = s.value;
    // Declarations made on ancestors are not copied. Because the URI is stored in the node,
    // PrefixFor can declare it again when the copy is printed alone.
    d.decls = s.decls;
    for (Object* a : s.attributes) {
        Object* ac = XmlDeepCopy(m, a, depth + 1);
        // Children and attributes must point at the new node, not the original. The topmost copy
        // is given no parent here, so the caller attaches it.
        Data(ac).parent = c;
        d.attributes.push_back(ac);
    }
    for (Object* k : s.children) {
        Object* kc = XmlDeepCopy(m, k, depth + 1);
        Data(kc).parent = c;
        d.children.push_back(kc);
    }
    return c;
}

}  // namespace vorlane::swf::avm2
