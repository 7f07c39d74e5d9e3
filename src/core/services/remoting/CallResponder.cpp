/*
 * Adds the responder to a token's receivers; a null token is ignored.
 */
#include "CallResponder.h"

#include "AsyncToken.h"

namespace orvanta {

CallResponder::CallResponder(QObject* parent) : QObject(parent) { }

void CallResponder::handle(AsyncToken* token)
{
    if (token)
        token->addResponder(this);
}

}  // namespace orvanta
