#include "engine/avm1/XmlNode.h"

#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Vm.h"
#include "engine/avm1/XmlParser.h"

#include <algorithm>

namespace vdn::avm1 {

namespace {

// Nodes the player makes itself (parsed, created, cloned) take the
// prototype that _global.XMLNode has at that moment: scripts that replace
// XMLNode.prototype with a subclass get their nodes of that class.
Object* nodePrototype(Vm& vm)
{
    const Property* constructor = vm.global()->findOwn("XMLNode", true);
    Object* function = constructor ? constructor->value.objectOrNull() : nullptr;
    if (function)
        if (Object* prototype = function->get(vm, "prototype").objectOrNull())
            return prototype;
    return vm.prototypes().object;
}

// xmlns="..." declares the default namespace, and so, in Flash Player, do
// "xmlns:" with nothing after it and any name that merely begins "xmlns".
bool declaresPrefix(std::string_view attribute, std::string_view prefix)
{
    if (!attribute.starts_with("xmlns"))
        return false;
    const std::string_view rest = attribute.substr(5);
    if (prefix.empty())
        return rest.empty() || rest == ":" || rest.front() != ':';
    return rest.size() == prefix.size() + 1 && rest.front() == ':' && rest.substr(1) == prefix;
}

std::string declaredPrefix(std::string_view attribute)
{
    const std::string_view rest = attribute.substr(5);
    return rest.size() > 1 && rest.front() == ':' ? std::string(rest.substr(1)) : std::string();
}

} // namespace

XmlNode* XmlNode::create(Vm& vm, int type, std::optional<std::string> nameOrValue)
{
    auto* node = static_cast<XmlNode*>(allocate(vm, nodePrototype(vm)));
    node->m_type = type;
    if (type == TextType)
        node->m_value = std::move(nameOrValue);
    else
        node->m_name = std::move(nameOrValue);
    return node;
}

Object* XmlNode::allocate(Vm& vm, Object* prototype)
{
    return vm.heap().make<XmlNode>(prototype, vm.newArray(), vm.newObject());
}

XmlNode* XmlNode::sibling(int offset) const
{
    if (!m_parent)
        return nullptr;
    const auto& siblings = m_parent->m_children;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    const auto index = (it - siblings.begin()) + offset;
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(siblings.size()))
        return nullptr;
    return siblings[static_cast<std::size_t>(index)];
}

bool XmlNode::insertChild(XmlNode* child, XmlNode* before)
{
    // A node without children holds no ancestor of this one; trees grown
    // a leaf at a time are not walked to the top on every append.
    if (child == this)
        return false;
    if (!child->m_children.empty())
        for (const XmlNode* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent)
            if (ancestor == child)
                return false;
    if (before && (before->m_parent != this || before == child))
        return false;
    child->removeFromParent();
    const auto at = before ? std::find(m_children.begin(), m_children.end(), before) : m_children.end();
    m_children.insert(at, child);
    child->m_parent = this;
    refreshChildNodes();
    return true;
}

void XmlNode::adoptChildren(const std::vector<XmlNode*>& children)
{
    for (XmlNode* child : children) {
        child->m_parent = this;
        m_children.push_back(child);
    }
    refreshChildNodes();
}

void XmlNode::removeFromParent()
{
    if (!m_parent)
        return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent->refreshChildNodes();
    m_parent = nullptr;
}

void XmlNode::removeAllChildren()
{
    for (XmlNode* child : m_children)
        child->m_parent = nullptr;
    m_children.clear();
    refreshChildNodes();
}

void XmlNode::refreshChildNodes()
{
    m_childNodes->assign(std::vector<Value>(m_children.begin(), m_children.end()));
}

XmlNode* XmlNode::clone(Vm& vm, bool deep) const
{
    // Copies the tree level by level through a work list: a script can
    // build a chain of nodes deeper than the C++ stack.
    const auto copyOne = [&vm](const XmlNode* from) {
        XmlNode* copy = XmlNode::create(vm, from->m_type, std::nullopt);
        copy->m_name = from->m_name;
        copy->m_value = from->m_value;
        if (from->m_attributes) {
            std::vector<std::string> names = from->m_attributes->enumerableNames(vm);
            for (auto it = names.rbegin(); it != names.rend(); ++it)
                copy->m_attributes->set(vm, *it, from->m_attributes->get(vm, *it));
        }
        return copy;
    };
    XmlNode* root = copyOne(this);
    if (!deep)
        return root;
    std::vector<std::pair<const XmlNode*, XmlNode*>> pending{{this, root}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        for (const XmlNode* child : from->m_children) {
            XmlNode* copy = copyOne(child);
            to->m_children.push_back(copy);
            copy->m_parent = to;
            pending.emplace_back(child, copy);
        }
        to->refreshChildNodes();
    }
    return root;
}

void XmlNode::appendOpening(Vm& vm, std::string& out) const
{
    out += '<';
    out += *m_name;
    if (m_attributes) {
        for (const std::string& attribute : m_attributes->enumerableNames(vm)) {
            out += ' ';
            out += attribute;
            out += "=\"";
            appendXmlEscaped(out, vm.toString(m_attributes->get(vm, attribute)));
            out += '"';
        }
    }
    out += m_children.empty() ? " />" : ">";
}

std::string XmlNode::markup(Vm& vm) const
{
    std::string out;
    // (node, whether its children were written): the closing tag comes
    // when the node is met the second time.
    std::vector<std::pair<const XmlNode*, bool>> pending{{this, false}};
    while (!pending.empty()) {
        const auto [node, opened] = pending.back();
        pending.pop_back();
        if (node->m_type == TextType) {
            appendXmlEscaped(out, node->m_value.value_or(""));
            continue;
        }
        const bool named = node->m_name.has_value();
        if (opened) {
            if (named && !node->m_children.empty())
                out += "</" + *node->m_name + ">";
            continue;
        }
        if (named)
            node->appendOpening(vm, out);
        pending.emplace_back(node, true);
        for (auto it = node->m_children.rbegin(); it != node->m_children.rend(); ++it)
            pending.emplace_back(*it, false);
    }
    return out;
}

std::optional<std::string> XmlNode::prefix() const
{
    if (!m_name)
        return std::nullopt;
    const std::size_t colon = m_name->find(':');
    return colon == std::string::npos ? std::string() : m_name->substr(0, colon);
}

std::optional<std::string> XmlNode::localName() const
{
    if (!m_name)
        return std::nullopt;
    const std::size_t colon = m_name->find(':');
    return colon == std::string::npos ? *m_name : m_name->substr(colon + 1);
}

std::optional<std::string> XmlNode::namespaceForPrefix(Vm& vm, std::string_view prefix) const
{
    for (const XmlNode* node = this; node; node = node->m_parent) {
        if (!node->m_attributes)
            continue;
        for (const std::string& attribute : node->m_attributes->enumerableNames(vm))
            if (declaresPrefix(attribute, prefix))
                return vm.toString(node->m_attributes->get(vm, attribute));
    }
    return std::nullopt;
}

std::optional<std::string> XmlNode::prefixForNamespace(Vm& vm, std::string_view uri) const
{
    for (const XmlNode* node = this; node; node = node->m_parent) {
        if (!node->m_attributes)
            continue;
        for (const std::string& attribute : node->m_attributes->enumerableNames(vm))
            if (attribute.starts_with("xmlns") && vm.toString(node->m_attributes->get(vm, attribute)) == uri)
                return declaredPrefix(attribute);
    }
    return std::nullopt;
}

void XmlNode::trace(Tracer& tracer) const
{
    Object::trace(tracer);
    tracer.mark(m_childNodes);
    tracer.mark(m_attributes);
    tracer.mark(m_parent);
    for (const XmlNode* child : m_children)
        tracer.mark(child);
}

} // namespace vdn::avm1
