#pragma once

// How a lookup dialog works: browse only, or with the search controls shown.
enum pgStyle { pgSingle, pgWordSearch };
