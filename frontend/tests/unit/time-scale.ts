// Waits in the unit tests grow with BF_TEST_TIME_SCALE (default 1), as the native tests' do: a
// slow or loaded machine sets it instead of editing the tests. Loaded before every test file.
import { configure } from "@testing-library/react";

const text = process.env.BF_TEST_TIME_SCALE ?? "";
if (text !== "" && !(/^[0-9]+(\.[0-9]+)?$/.test(text) && Number(text) > 0)) {
  throw new Error(`BF_TEST_TIME_SCALE must be a positive number, not "${text}"`);
}
export const timeScale = text === "" ? 1 : Number(text);

/** `ms` stretched by the factor. */
export const scaled = (ms: number) => Math.ceil(ms * timeScale);

// The waits of findBy… and waitFor without a time of their own.
configure({ asyncUtilTimeout: scaled(1000) });
