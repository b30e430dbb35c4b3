#pragma once

#include "ui/theme/HoverLift.h"
#include "ui/theme/MotionContext.h"
#include "ui/theme/MotionValue.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

// The lifts of the items of a view that draws its items itself (card rows, media tiles), one per item: when the
// pointer moves straight from one item to the next, the item it left settles back on its own spring while the next
// one rises. Only the items under the pointer or still settling hold a lift, so a view of thousands of items keeps a
// handful. Each lift moves as HoverLift's does.
template <typename Key>
class HoverLifts
{
public:
    // `changed` runs after every change of any lift (typically the owner's update()).
    HoverLifts(const MotionContext &context, std::function<void()> changed)
        : m_context(context), m_changed(std::move(changed))
    {
    }

    // The item now under the pointer; none when the pointer is over no item.
    void hover(const std::optional<Key> &key)
    {
        if (key == m_hovered)
            return;
        if (m_hovered)
            if (auto found = m_lifts.find(*m_hovered); found != m_lifts.end())
                HoverLift::follow(*found->second, false);
        m_hovered = key;
        dropSettled();
        if (!key)
            return;
        auto &amount = m_lifts[*key];
        if (!amount)
            amount = std::make_unique<MotionValue>(m_context, m_changed, 0.0);
        HoverLift::follow(*amount, true);
    }
    const std::optional<Key> &hovered() const { return m_hovered; }

    // How far the item is lifted: 0 at rest, 1 fully.
    double amount(const Key &key) const
    {
        const auto found = m_lifts.find(key);
        return found == m_lifts.end() ? 0.0 : found->second->value();
    }
    double tintOpacity(const Key &key) const { return HoverLift::tintStrength * amount(key); }
    // The item's scale; 1 with reduced motion, where only the tint shows.
    double scale(const Key &key) const
    {
        if (m_context.reduceMotion())
            return 1.0;
        return 1.0 + (HoverLift::liftScale - 1.0) * amount(key);
    }
    // The items that hold a lift now (under the pointer or settling back).
    std::size_t held() const { return m_lifts.size(); }

    // The item known as `from` is known as `to` from now on, lift and all.
    void move(const Key &from, const Key &to)
    {
        if (m_hovered == from)
            m_hovered = to;
        if (auto found = m_lifts.extract(from))
            m_lifts.insert_or_assign(to, std::move(found.mapped()));
    }

    // An item that is gone: its lift goes with it at once.
    void forget(const Key &key)
    {
        if (m_hovered == key)
            m_hovered.reset();
        m_lifts.erase(key);
    }

private:
    void dropSettled()
    {
        for (auto it = m_lifts.begin(); it != m_lifts.end();) {
            const MotionValue &lift = *it->second;
            if (it->first != m_hovered && !lift.isAnimating() && lift.value() == 0.0)
                it = m_lifts.erase(it);
            else
                ++it;
        }
    }

    const MotionContext &m_context;
    std::function<void()> m_changed;
    std::optional<Key> m_hovered;
    std::map<Key, std::unique_ptr<MotionValue>> m_lifts;
};
