#pragma once

#include <array>
#include <cstdint>
#include <string>

// An account of the online service (USERINFO), and the order that travels
// in the same record (ORDERINFO): 21 GBK strings and 8 numbers, copied by
// value. The found flag says the record was read from its source.
struct tagUSERINFO {
    static constexpr int kStringCount = 21;

    // Indexes of strings; "order" fields are used when the record carries an order.
    enum Field : int {
        AccountId = 0,
        Password = 1,
        FullName = 2,
        Address = 3,
        OfficePhone = 4,
        HomePhone = 5,
        Mobile = 6,
        AlbumType = 7, // order
        PayMode = 8,   // order
        Province = 9,
        City = 10,
        Profession = 11,
        Zipcode = 12,
        OrderNumber = 13, // order
        Spare = 14,
        SubmitDate = 15,  // order
        OrderStatus = 16, // order
        Email = 17,
        AgentId = 18, // order
        AccountStatus = 19,
        UserType = 20,
    };

    std::array<std::string, kStringCount> strings;
    int32_t activationCode = 0;
    int32_t quantity = 0;  // order: copies
    int32_t pageCount = 0; // order
    float totalPrice = 0.0f;
    float unitPrice = 0.0f;
    float discountRate = 0.0f;
    int32_t invoice = 0; // order: 1 when an invoice is wanted
    int32_t found = 0;

    std::string& operator[](Field field) { return strings[field]; }
    const std::string& operator[](Field field) const { return strings[field]; }
    bool operator==(const tagUSERINFO&) const = default;
};
