/*
 * Opens a record store and, as long as a shared one fails with an authentication problem, asks for
 * a password and tries again, returning the status of the last attempt.
 */
#include "app/calibration/storelogin.h"

#include "app/messageseam.h"

#include <QCoreApplication>

namespace {

class StoreLoginText {
    Q_DECLARE_TR_FUNCTIONS(StoreLoginText)
};

} // namespace

CalibrationStore::Status openWithLogin(QWidget *parent, CalibrationStore &store)
{
    CalibrationStore::Status s = store.open();
    while (!s.ok() && store.shared() && s.problem == CalibrationStore::Problem::Authentication) {
        const std::optional<QString> password = askPassword(
            parent, Message{StoreLoginText::tr("记录服务器需要密码：%1").arg(store.shownLocation()),
                            StoreLoginText::tr("记录库登录"), false});
        // A cancelled prompt leaves the authentication failure in s, so the caller gets that
        // status.
        if (!password)
            break;
        store.setPassword(*password);
        s = store.open();
    }
    return s;
}
