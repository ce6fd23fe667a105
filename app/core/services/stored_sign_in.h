#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>

class ApiClient;

// Forgets the sign-in kept on this device, once no bill closing is out (its report of the
// receipt's number needs the sign-in): the token (through the REST client, so it stops
// sending it), the role and the account. Each of the three is removed on its own, so one
// that cannot be reached does not keep the others; the call never fails.
QCoro::Task<void> forgetStoredSignIn(std::shared_ptr<ApiClient> api);

// Shows the sign-in screen in place of every page. The application's route table installs
// how (core/ cannot reach the router); before that it does nothing.
void showSignInScreen();
void setSignInScreenShower(std::function<void()> show);

// A request that carried the sign-in was refused with 401: the backend no longer knows it.
// The session ends in one place, whatever is open: the sign-in screen takes the place of
// every page and layer and says that the sign-in has ended. The REST client calls it. The
// application's route table installs how (it acts once the refused call has been reported,
// and once for several refusals together); before that it does nothing.
void endRefusedSignIn();
void setRefusedSignInHandler(std::function<void()> handle);

// A request that carried `sentToken` was refused with 401. When that token is still the one
// stored (read as the refusal arrives), the sign-in has ended: its token and account are
// deleted, without waiting for the deletions, and the session ends (endRefusedSignIn), and
// the result is true. A refusal of an earlier sign-in's request (another token is stored,
// or none) changes nothing and gives false: the person signed in now stays signed in. A
// store that cannot be read counts as the same sign-in, as nothing shows a newer one.
QCoro::Task<bool> endSignInRefused(QString sentToken);

// Signing out: forgets the stored sign-in, then shows the sign-in screen.
QCoro::Task<void> signOut(std::shared_ptr<ApiClient> api);
