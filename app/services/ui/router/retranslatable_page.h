#pragma once

// A page that sets its own texts again when the language changes. The router keeps
// such a page on a language change instead of building it anew, so what the user typed
// stays and the page's start-up work (a fingerprint prompt, a request) does not run
// again. Pages without it are rebuilt.
class RetranslatablePage
{
public:
    virtual ~RetranslatablePage() = default;
    virtual void retranslate() = 0;
};
