/*
 * Keeps one offer for the whole program, the latest registered, and asks it for each document's
 * mailer.
 */
#include "Mailing.h"

namespace mailing {

namespace {
Offer& offer()
{
    static Offer o;
    return o;
}
} // namespace

void registerOffer(Offer o)
{
    offer() = std::move(o);
}

Mailer mailerFor(AppContext& ctx, const Document& document)
{
    return offer() ? offer()(ctx, document) : Mailer();
}

} // namespace mailing
