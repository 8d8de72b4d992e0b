// The official MCP SDK's client drives brackenfold-desktop-mcp over stdio against the
// application's remote-control API, and compares what it gets with the API's own answers.
// Run by mcp_sdk_integration_test.cpp, which serves the API and hands over, in the environment:
// BF_MCP_SERVER (the server program), BF_TEST_NPM_DIR (where the SDK is installed),
// BF_REMOTE_API_PORT, BF_MCP_TOKEN_FILE (the token's file) and BF_MCP_SILENT_PORT (a port nothing
// answers on).
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const require = createRequire(join(process.env.BF_TEST_NPM_DIR, "package.json"));
const { Client } = require("@modelcontextprotocol/sdk/client/index.js");
const { StdioClientTransport } = require("@modelcontextprotocol/sdk/client/stdio.js");

const server = process.env.BF_MCP_SERVER;
const port = process.env.BF_REMOTE_API_PORT;
const tokenFile = process.env.BF_MCP_TOKEN_FILE;
const token = readFileSync(tokenFile, "utf8");

async function connect({ file = tokenFile, apiPort = port } = {}) {
  const transport = new StdioClientTransport({
    command: server,
    args: ["--token-file", file],
    env: { HOME: process.env.HOME, BF_REMOTE_API_PORT: String(apiPort) },
    stderr: "pipe",
  });
  const client = new Client({ name: "brackenfold-sdk-test", version: "1.0.0" });
  await client.connect(transport);
  return client;
}

// Runs `use` with a connected client and closes it afterwards.
async function withClient(options, use) {
  const client = await connect(options);
  try {
    return await use(client);
  } finally {
    await client.close();
  }
}

async function api(path, body) {
  const response = await fetch(`http://127.0.0.1:${port}${path}`, {
    method: body === undefined ? "GET" : "POST",
    headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: response.status, text: await response.text() };
}

function text(result) {
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, "text");
  return result.content[0].text;
}

test("the server introduces itself and lists the program's commands as tools", async () => {
  await withClient({}, async (client) => {
    assert.equal(client.getServerVersion().name, "brackenfold-desktop-mcp");
    assert.ok(client.getServerCapabilities().tools);
    const { tools } = await client.listTools();
    const manifest = JSON.parse((await api("/v1/manifest")).text).commands;
    assert.equal(tools.length, 46);
    assert.deepEqual(
      tools.map((tool) => ({ name: tool.name, description: tool.description, inputSchema: tool.inputSchema })),
      manifest.map((command) => ({
        name: command.name,
        description: command.description,
        inputSchema: command.input_schema,
      })),
    );
    await client.ping();
  });
});

test("a call answers as /v1/invoke does", async () => {
  await withClient({}, async (client) => {
    const projects = await client.callTool({ name: "get_projects", arguments: {} });
    assert.ok(!projects.isError);
    assert.equal(text(projects), (await api("/v1/invoke", { command: "get_projects" })).text);

    const set = await client.callTool({ name: "set_remote_session_compat", arguments: { enabled: false } });
    assert.ok(!set.isError, text(set));
    assert.equal(text(set), "null");
    const got = await client.callTool({ name: "get_remote_session_compat", arguments: {} });
    assert.equal(text(got), (await api("/v1/invoke", { command: "get_remote_session_compat" })).text);
    assert.equal(text(got), "false");
  });
});

test("every failure is a tool result with a sentence", async () => {
  await withClient({}, async (client) => {
    const unknown = await client.callTool({ name: "no_such_tool", arguments: {} });
    assert.equal(unknown.isError, true);
    assert.equal(
      text(unknown),
      "unknown or unsupported command 'no_such_tool' (GET /v1/commands lists supported names)",
    );
    const bad = await client.callTool({ name: "sessions_kill", arguments: { session_id: 5 } });
    assert.equal(bad.isError, true);
    assert.equal(text(bad), "invalid argument 'session_id': invalid type: integer `5`, expected a string");
  });

  const wrongFile = join(process.env.HOME, "wrong-token");
  writeFileSync(wrongFile, "0".repeat(64));
  await withClient({ file: wrongFile }, async (refused) => {
    const answer = await refused.callTool({ name: "get_projects", arguments: {} });
    assert.equal(answer.isError, true);
    assert.match(text(answer), /^bearer token rejected: it does not match this app's current Remote Control API token/);
  });

  const silentPort = process.env.BF_MCP_SILENT_PORT;
  await withClient({ apiPort: silentPort }, async (stopped) => {
    const answer = await stopped.callTool({ name: "get_projects", arguments: {} });
    assert.equal(answer.isError, true);
    assert.equal(
      text(answer),
      `Brackenfold is not running: nothing answers on 127.0.0.1:${silentPort}. Start Brackenfold and try again.`,
    );
  });
});

test("calls in flight together all answer, and a cancelled one leaves the server serving", async () => {
  await withClient({}, async (client) => {
    const [projects, discovery, compat] = await Promise.all([
      client.callTool({ name: "get_projects", arguments: {} }),
      client.callTool({ name: "get_claude_plugins_discovery", arguments: {} }),
      client.callTool({ name: "get_remote_session_compat", arguments: {} }),
    ]);
    assert.equal(text(projects), "[]");
    assert.equal(text(discovery), "false");
    assert.ok(!compat.isError, text(compat));

    const cancel = new AbortController();
    const cancelled = client.callTool({ name: "get_projects", arguments: {} }, undefined, {
      signal: cancel.signal,
    });
    cancel.abort("changed my mind");
    await assert.rejects(cancelled);
    const after = await client.callTool({ name: "get_projects", arguments: {} });
    assert.equal(text(after), "[]");
  });
});
