#include "preview/RenderPace.h"

#include <algorithm>

RenderPace::RenderPace(int followDelayMs)
    : m_followDelay(followDelayMs)
{
}

void RenderPace::noteEdit(qint64 now)
{
    m_editWentOn = false;
    if (m_lastEdit >= 0) {
        const qint64 gap = now - m_lastEdit;
        // Gaps of one burst of typing only; the first gap of a burst sets the
        // average, later ones move it a quarter of the way.
        if (gap >= 0 && gap < stopPause()) {
            m_typingGap = m_typingGap > 0 ? (3 * m_typingGap + gap) / 4 : std::max<qint64>(gap, 1);
            m_editWentOn = true;
        }
    }
    m_lastEdit = now;
    if (m_firstUnrenderedEdit < 0)
        m_firstUnrenderedEdit = now;
}

void RenderPace::noteRenderStarted(qint64 now, qsizetype textLength)
{
    m_lastRenderStart = now;
    m_renderedLength = std::max<qsizetype>(textLength, 0);
    m_firstUnrenderedEdit = -1;
}

void RenderPace::LastTwo::add(qint64 ms)
{
    before = last;
    last = std::max<qint64>(ms, 0);
}

qint64 RenderPace::LastTwo::lesser() const
{
    return before >= 0 ? std::min(last, before) : 0;
}

void RenderPace::noteRenderCost(qint64 ms, bool ofEdit)
{
    if (ofEdit)
        m_renderCosts.add(ms);
}

void RenderPace::notePageHandedOver(qint64 now, quintptr page, bool ofEdit)
{
    m_restUntil = std::max(m_restUntil, now + 2 * std::max<qint64>(m_pageCosts.last, 0));
    // The preview goes on with the newest page: a few are enough.
    constexpr qsizetype kept = 8;
    if (m_pagesHandedOver.size() == kept)
        m_pagesHandedOver.removeFirst();
    m_pagesHandedOver.append({page, ofEdit});
}

void RenderPace::notePageCost(qint64 now, qint64 ms, quintptr page)
{
    // The newest page handed over at that address: the preview still holds
    // the page it tells of, whose memory went to no later page.
    bool ofEdit = false;
    for (qsizetype i = m_pagesHandedOver.size() - 1; i >= 0; --i) {
        if (m_pagesHandedOver.at(i).first == page) {
            ofEdit = m_pagesHandedOver.at(i).second;
            // The preview is past the pages before it.
            m_pagesHandedOver.remove(0, i);
            break;
        }
    }
    if (!ofEdit)
        return;
    m_pageCosts.add(ms);
    m_restUntil = now + m_pageCosts.last;
}

qint64 RenderPace::typingInterval() const
{
    const qint64 grown = m_renderedLength * typingIntervalPerMiBMs / (1024 * 1024);
    return std::min(typingIntervalMs + grown, alwaysFollowMs);
}

qint64 RenderPace::renderCost() const
{
    return m_renderCosts.lesser();
}

qint64 RenderPace::pageCost() const
{
    return m_pageCosts.lesser();
}

qint64 RenderPace::updateCost() const
{
    return renderCost() + pageCost();
}

bool RenderPace::waitsForPause() const
{
    return updateCost() > std::max(m_typingGap, alwaysFollowMs);
}

qint64 RenderPace::stopPause() const
{
    return std::clamp<qint64>(updateCost() / 10, stopPauseMs, longestStopPauseMs);
}

bool RenderPace::holdsForTyping(qint64 now) const
{
    return waitsForPause() && m_lastEdit >= 0 && now - m_lastEdit < stopPause();
}

bool RenderPace::typingGoesOn(qint64 now) const
{
    return m_editWentOn && now - m_lastEdit < stopPause();
}

int RenderPace::renderDelay(qint64 now) const
{
    qint64 start = now + m_followDelay;
    if (m_lastEdit >= 0 && waitsForPause())
        start = std::max(start, m_lastEdit + stopPause());
    else if (typingGoesOn(now)) {
        // Keys closer together than the short delay would each put the
        // render off again: the text typed since the last render is shown
        // within an interval of its first key.
        if (m_firstUnrenderedEdit >= 0)
            start = std::max(now, std::min(start, m_firstUnrenderedEdit + typingInterval()));
        if (m_lastRenderStart >= 0)
            start = std::max(start, m_lastRenderStart + typingInterval());
    }
    start = std::max(start, m_restUntil);
    return int(std::min<qint64>(start - now, 24 * 3600 * 1000));
}
