// A page written for a browser that loads its data with plain XMLHttpRequest,
// as small games and older engines do: open() without its third argument
// (asynchronous in a browser), the status and its text, a response header,
// then a second request made synchronously. Each step logs one result line.
function describe(request) {
    return request.status + ' ' + request.statusText + ' ' + request.getResponseHeader('X-Level') + ' ' +
        request.responseText;
}

var first = new XMLHttpRequest();
first.open('GET', 'level.txt');
first.onload = function () {
    console.log('xhr async: ' + describe(first));
    var second = new XMLHttpRequest();
    second.open('GET', 'scores.txt', false);
    second.send();
    console.log('xhr sync: ' + describe(second));
    var missing = new XMLHttpRequest();
    missing.open('GET', 'missing.txt');
    missing.onload = function () {
        console.log('xhr missing: ' + missing.status + ' ' + missing.statusText);
    };
    missing.send();
};
first.send();
// Still before the answer: the request did not block.
console.log('xhr sent: readyState ' + first.readyState);
