'use strict';
// One service process: `node main.js` with its settings in the environment.
//   BZ_CLOUD_DATABASE_URL  the PostgreSQL connection (its password never logged)
//   BZ_CLOUD_PORT          the port on 127.0.0.1 (0: any free one; the line "listening on" says)
//   BZ_CLOUD_NAME          the name this process answers with (x-bz-process)
//   BZ_CLOUD_SAVE_CAP      the most bytes a save may hold (1 MiB by default)
//   BZ_CLOUD_ORIGINS       the browser pages' origins allowed to call (comma-separated; none)

const { build } = require('./app');
const db = require('./db');

async function main() {
  const url = process.env.BZ_CLOUD_DATABASE_URL;
  if (!url) {
    console.error('cloud: BZ_CLOUD_DATABASE_URL is not set');
    process.exit(2);
  }
  const limits = {};
  if (process.env.BZ_CLOUD_SAVE_CAP) limits.saveCap = Number(process.env.BZ_CLOUD_SAVE_CAP);
  const pool = db.connect(url, 20, process.env.BZ_CLOUD_NAME);
  await db.migrate(pool);
  const allowedOrigins = (process.env.BZ_CLOUD_ORIGINS || '').split(',').filter(Boolean);
  const app = build({ pool, name: process.env.BZ_CLOUD_NAME, limits, allowedOrigins });
  const address = await app.listen({ host: '127.0.0.1', port: Number(process.env.BZ_CLOUD_PORT || 0) });
  console.log(`cloud: listening on ${address}`);

  // Ends with the program that started it, however that one ended.
  const parent = process.ppid;
  setInterval(() => {
    if (process.ppid !== parent) process.exit(0);
  }, 500).unref();
  const stop = () => app.close().then(() => pool.end()).finally(() => process.exit(0));
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

main().catch((error) => {
  console.error(`cloud: cannot start: ${error.message}`);
  process.exit(1);
});
