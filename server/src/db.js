'use strict';
// The service's store: one PostgreSQL database, shared by every service process.

const { Pool } = require('pg');

const SCHEMA = `
CREATE TABLE IF NOT EXISTS accounts (
  id          BIGSERIAL PRIMARY KEY,
  head        INTEGER NOT NULL DEFAULT 0,
  created_at  TIMESTAMPTZ NOT NULL DEFAULT now()
);
CREATE TABLE IF NOT EXISTS devices (
  id           BIGSERIAL PRIMARY KEY,
  account_id   BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  secret_hash  BYTEA NOT NULL,
  created_at   TIMESTAMPTZ NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS devices_account ON devices(account_id);
CREATE TABLE IF NOT EXISTS saves (
  account_id  BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  version     INTEGER NOT NULL,
  based_on    INTEGER NOT NULL,
  upload_id   TEXT NOT NULL,
  device_id   BIGINT NOT NULL,
  bytes       BYTEA NOT NULL,
  sha256      TEXT NOT NULL,
  summary     JSONB NOT NULL,
  created_at  TIMESTAMPTZ NOT NULL DEFAULT now(),
  PRIMARY KEY (account_id, version),
  UNIQUE (account_id, upload_id)
);
CREATE TABLE IF NOT EXISTS link_codes (
  code_hash   BYTEA PRIMARY KEY,
  account_id  BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  expires_at  TIMESTAMPTZ NOT NULL,
  used_at     TIMESTAMPTZ
);
CREATE TABLE IF NOT EXISTS attempts (
  kind  TEXT NOT NULL,
  key   TEXT NOT NULL,
  at    TIMESTAMPTZ NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS attempts_kind_key ON attempts(kind, key, at);
CREATE INDEX IF NOT EXISTS attempts_at ON attempts(at);
`;

function connect(url, max, name) {
  const pool = new Pool({
    connectionString: url, max: max || 10, connectionTimeoutMillis: 5000,
    application_name: name || 'bazaarium-cloud',
  });
  // A connection the server closed (a restart) is dropped by the pool; the next query opens
  // another. Without a listener the error would end the process.
  pool.on('error', () => {});
  return pool;
}

async function migrate(pool) {
  // Two processes starting together must not race on CREATE ... IF NOT EXISTS.
  const client = await pool.connect();
  try {
    await client.query('SELECT pg_advisory_lock(7215001)');
    await client.query(SCHEMA);
    await client.query('SELECT pg_advisory_unlock(7215001)');
  } finally {
    client.release();
  }
}

// Runs `work(client)` in one transaction; rolls back on any failure.
async function transaction(pool, work) {
  const client = await pool.connect();
  try {
    await client.query('BEGIN');
    const result = await work(client);
    await client.query('COMMIT');
    return result;
  } catch (error) {
    await client.query('ROLLBACK').catch(() => {});
    throw error;
  } finally {
    client.release();
  }
}

module.exports = { connect, migrate, transaction };
