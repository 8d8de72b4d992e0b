// Addresses of the maker's website, fixed at build time (VITE_BF_WEBSITE_URL overrides).
const kDefaultWebsite = "https://brackenfold.app";

export const websiteUrl: string = (import.meta.env.VITE_BF_WEBSITE_URL as string | undefined) ?? kDefaultWebsite;

export const websiteDomain: string = new URL(websiteUrl).host;

export function websitePage(path: string): string {
  return new URL(path, websiteUrl).toString();
}

/** The documentation site. */
export const docsUrl: string = (import.meta.env.VITE_BF_DOCS_URL as string | undefined) ?? websitePage("/docs");
