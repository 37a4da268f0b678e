#pragma once
// Base of the query objects of the bus's request-and-answer form.

class QueryBase {
public:
    QueryBase(const QueryBase&) = delete;
    QueryBase& operator=(const QueryBase&) = delete;

protected:
    QueryBase() = default;
    ~QueryBase() = default;
};
