'use strict';
const envelope = require('../../../envelope');

module.exports = function (app) {
  return new Auth(app);
};

function Auth(app) {
  this.app = app;
}

function answer(msg, seq, next) {
  let inner;
  try {
    inner = envelope.open(msg);
  } catch (e) {
    inner = null;
  }
  if (!inner) {
    next(null, envelope.seal({ __state: 400, __eInfo: 'unreadable envelope' }));
    return;
  }
  next(null, envelope.seal({ __state: 200, seq: seq, got: inner }));
}

Auth.prototype.login = function (msg, session, next) {
  answer(msg, 41, next);
};

Auth.prototype.relogin = function (msg, session, next) {
  answer(msg, 100, next);
};
