// The platform's sign-in, for a host that offers it: asks for the SDK and a
// login through the external interface, and reports the player's role. In a
// browser there is no external interface and this does nothing.
(function () {
    'use strict';

    if (typeof ExternalInterface === 'undefined' || !ExternalInterface.call)
        return;
    function send(name, value) {
        ExternalInterface.call(name, value);
    }

    // Answers from the host arrive as window functions named by the message.
    window.onInitializeComplete = function (value) {
        console.log('SDK ready: ' + value);
        send('onClickLogin', '');
    };
    window.onUserInfo = function (value) {
        var user = JSON.parse(value);
        console.log('Signed in as ' + user.userName);
        send('reportInfo', JSON.stringify({ dataType: 4, serverID: '1', serverName: 'S1', roleID: '1',
            roleName: user.userName, roleLevel: '1', vip: '0', moneyNum: '0', guildName: '' }));
    };
    window.onLogout = function () {
        console.log('Signed out');
    };

    send('initializationSDK', '');
})();
